#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tvn::settings {

// The host sees 32-bit bounds: a wider one is held at the nearest 32-bit value, so that the
// range keeps its order (a maximum of 2^63 - 1 must not read as -1).
inline int32_t ClampBound(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A floating-point value is saved truncated toward zero to 64 bits: only the finite values in
// [-2^63, 2^63) can be saved, and so restored.
inline bool IsSavableDouble(double value) {
    constexpr double kTruncationLimit = 9223372036854775808.0;
    return std::isfinite(value) && value >= -kTruncationLimit && value < kTruncationLimit;
}

}  // namespace tvn::settings
