#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>

namespace tvn::platform::posix {

// The kernel's wait queue on one 32-bit word of this process: a thread sleeps only while the
// word still holds the value it last saw, so that a change made between its look and its sleep
// is never slept through.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

inline uint32_t* FutexWord(std::atomic<uint32_t>& word) {
    return reinterpret_cast<uint32_t*>(&word);
}

// Sleeps while `word` holds `expected`, until woken or `deadline` (CLOCK_MONOTONIC; null: no
// end) passes. False only when the deadline passed; a wake-up, a changed word or a signal all
// return true, and the caller looks at the word again.
inline bool FutexWait(std::atomic<uint32_t>& word, uint32_t expected, const timespec* deadline) {
    // FUTEX_WAIT_BITSET takes an absolute time, so that a wait woken early keeps its deadline.
    const long result = syscall(SYS_futex, FutexWord(word), FUTEX_WAIT_BITSET_PRIVATE, expected,
                                deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
    return result == 0 || errno != ETIMEDOUT;
}

// Wakes every thread asleep on `word`, or at most one.
inline void FutexWakeAll(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, FutexWord(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
inline void FutexWakeOne(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, FutexWord(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace tvn::platform::posix
