#pragma once

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#endif

namespace tvn::platform {

// Calls `done` until it returns true or about `limit` has passed; true when `done` did. Lets a
// thread that expects another one to act within microseconds wait without a system call.
template <typename Done>
bool SpinUntil(Done done, std::chrono::nanoseconds limit) {
    constexpr int kChecksPerClockReading = 16;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (int check = 0; check < kChecksPerClockReading; ++check) {
            if (done()) return true;
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
            _mm_pause();
#endif
        }
        if (std::chrono::steady_clock::now() - start >= limit) return false;
        // With more runnable threads than processors, the thread we wait for may need this one.
        std::this_thread::yield();
    }
}

}  // namespace tvn::platform
