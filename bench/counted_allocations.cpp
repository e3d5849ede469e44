/*
 * Replaces the global operator new and delete with versions over malloc and free that keep a
 * running total, so a caller can subtract two readings.
 */
#include "counted_allocations.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Every allocation of the process, a loaded module's included, goes through these.
namespace {
std::atomic<uint64_t> g_allocations{0};

void* CountedAllocation(std::size_t size) {
    // Counted before malloc runs, so a request that fails is included.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would throw here, so 0 bytes becomes 1.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
}  // namespace

uint64_t tvn::bench::AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
// Memory from CountedAllocation is malloc's, so each delete form must use free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
