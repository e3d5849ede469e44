#pragma once

#include <cstdint>

namespace tvn::aravis {

// The frames a camera sent between two frames that Aravis returned, told by their GigE Vision
// block IDs: 16-bit IDs count 1 to 65535 and then start again at 1 (0 is never used); 64-bit
// IDs do not come round. A frame that finds no buffer is never returned, so these gaps are the
// frames lost that way. An ID that goes back further than half the 16-bit range, or any
// 64-bit one, is a counter started again (a camera that restarts it with its acquisition), not
// a gap.
constexpr uint64_t FramesMissedBetween(uint64_t previous, uint64_t next) {
    constexpr uint64_t kLastShortId = 0xffff;
    if (next > previous) return next - previous - 1;
    if (next == 0 || next == previous || previous > kLastShortId) return 0;
    const uint64_t missed = (kLastShortId - previous) + (next - 1);
    return missed < kLastShortId / 2 ? missed : 0;
}

}  // namespace tvn::aravis
