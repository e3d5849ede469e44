/*
 * Reads the Windows performance counter, the wall clock, and the processor time used by the
 * calling thread or the whole process. The difference of two PerformanceCounter values divided by
 * PerformanceFrequency gives seconds.
 */
#include "platform/clock.h"

#include <windows.h>

#include <sys/timeb.h>

namespace tvn::platform {

int64_t PerformanceCounter() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

int64_t PerformanceFrequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

WallClock ReadWallClock() {
    __timeb64 now{};
    _ftime64(&now);
    return WallClock{static_cast<int32_t>(now.time), static_cast<uint16_t>(now.millitm),
                     static_cast<int16_t>(now.timezone), static_cast<int16_t>(now.dstflag)};
}

namespace {
// Kernel and user time of a thread or process, in seconds.
double Seconds(const FILETIME& kernel, const FILETIME& user) {
    const auto ticks = [](const FILETIME& time) {
        // Widened before the shift, since a 32-bit value cannot be shifted by 32.
        return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // For example, 10,000,000 kernel ticks and 5,000,000 user ticks give 1.5 seconds.
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns ticks
}
}  // namespace

double ThreadCpuSeconds() {
    FILETIME creation{}, exit{}, kernel{}, user{};
    // A failed query returns 0.0, which callers cannot tell from no time used.
    if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) return 0.0;
    return Seconds(kernel, user);
}

double ProcessCpuSeconds() {
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return 0.0;
    return Seconds(kernel, user);
}

}  // namespace tvn::platform
