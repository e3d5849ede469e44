#pragma once

#include <cstdint>

namespace tvn::bench {

// The allocations made through operator new in this process so far, a loaded module's
// included (counted_allocations.cpp replaces the global operators).
uint64_t AllocationCount();

}  // namespace tvn::bench
