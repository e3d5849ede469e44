#include "fixed_text.h"

#include <cstdio>

namespace tvnhost {

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

}  // namespace tvnhost
