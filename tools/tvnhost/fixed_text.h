#pragma once

#include <string>

namespace tvnhost {

// The value with this many decimals: Fixed(29.97, 1) is "30.0".
std::string Fixed(double value, int decimals);

}  // namespace tvnhost
