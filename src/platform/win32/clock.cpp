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

}  // namespace tvn::platform
