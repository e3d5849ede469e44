#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tvn::settings {

// The host sees 32-bit bounds: a wider one is held at the nearest 32-bit value, so that the
// range keeps its order (a maximum of 2^63 - 1 must not read as -1).
inline int32_t ClampBound(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace tvn::settings
