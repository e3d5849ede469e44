/*
 * Reports the installed memory the system can use, or the largest uint64_t when the query fails.
 */
#include "platform/memory_status.h"

#include <windows.h>

#include <limits>

namespace tvn::platform {

uint64_t PhysicalMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) return std::numeric_limits<uint64_t>::max();
    return status.ullTotalPhys;
}

}  // namespace tvn::platform
