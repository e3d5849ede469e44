/*
 * Turns doubles into text, at fixed or shortest length.
 */
#include "fixed_text.h"

#include <charconv>
#include <cstdio>

namespace tvnhost {

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

std::string Shortest(double value) {
    char text[64];
    // to_chars writes no terminating zero, so its end pointer sets the length.
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

}  // namespace tvnhost
