#pragma once

#include <cstdint>

namespace tvn::platform {

// The machine's physical memory in bytes; the largest value when the system does not say.
uint64_t PhysicalMemoryBytes();

}  // namespace tvn::platform
