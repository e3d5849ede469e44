#pragma once

#include <cstdint>

namespace tvn::platform {

// The high-resolution performance counter (QueryPerformanceCounter; CLOCK_MONOTONIC in
// nanoseconds on POSIX) and its frequency in counts per second.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

// The wall clock as the C runtime's _ftime reports it.
struct WallClock {
    int32_t seconds;           // since 1970-01-01 00:00:00 UTC
    uint16_t milliseconds;     // 0 to 999
    int16_t timezone_minutes;  // minutes west of UTC
    int16_t daylight;          // non-zero while daylight-saving time is in effect
};
WallClock ReadWallClock();

// Processor time, user and system, in seconds: of the calling thread, and of the whole process.
double ThreadCpuSeconds();
double ProcessCpuSeconds();

}  // namespace tvn::platform
