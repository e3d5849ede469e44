#include "platform/clock.h"

#include <time.h>

namespace tvn::platform {

int64_t PerformanceCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t PerformanceFrequency() {
    return 1'000'000'000;
}

WallClock ReadWallClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // _ftime reports the standard-time offset and a separate daylight flag; tm_gmtoff already
    // includes the daylight shift, which is one hour wherever daylight-saving time is in use.
    const long standard_offset = local.tm_gmtoff - (local.tm_isdst > 0 ? 3600 : 0);
    WallClock clock{};
    clock.seconds = static_cast<int32_t>(now.tv_sec);
    clock.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1'000'000);
    clock.timezone_minutes = static_cast<int16_t>(-standard_offset / 60);
    clock.daylight = static_cast<int16_t>(local.tm_isdst > 0 ? 1 : 0);
    return clock;
}

namespace {
double CpuSeconds(clockid_t clock) {
    timespec used{};
    clock_gettime(clock, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}
}  // namespace

double ThreadCpuSeconds() {
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double ProcessCpuSeconds() {
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace tvn::platform
