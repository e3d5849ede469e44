#pragma once

#include <cstdint>

#include "grabber.h"

namespace tvnhost {

// One reading of an input line through the grabber's input support, as a recording host reads a
// line before it relies on watching it.
enum class InputLevel { kRead, kUnreadable, kNoInputSupport };
InputLevel ReadInputLevel(const Grabber& grabber, uint32_t line_mask);

}  // namespace tvnhost
