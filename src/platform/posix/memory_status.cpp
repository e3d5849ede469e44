/*
 * Multiplies the page count by the page size from sysconf; when either is unavailable, it reports
 * the largest uint64_t.
 */
#include "platform/memory_status.h"

#include <unistd.h>

#include <limits>

namespace tvn::platform {

uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

}  // namespace tvn::platform
