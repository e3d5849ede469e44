#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tvn::settings {

// A size or offset the camera reports, as the card caches it: the host's sizes are 32-bit and
// never negative.
inline int32_t ToCachedSize(int64_t camera_value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(camera_value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace tvn::settings
