#pragma once

#include <string>

namespace tvnhost {

// The value with this many decimals: Fixed(29.97, 1) is "30.0".
std::string Fixed(double value, int decimals);
// The value with as many digits as tell it apart from every other double: 0.001 is "0.001".
std::string Shortest(double value);

}  // namespace tvnhost
