#include "sdk/sim/frame_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "sdk/sim/sim_control.h"

namespace tvn::sim {
namespace {

// 0, 1, ..., 255, 0, 1, ..., 255: any 256 bytes from it count up from their first.
constexpr std::array<uint8_t, 512> kRamp = [] {
    std::array<uint8_t, 512> ramp{};
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i);
    return ramp;
}();

uint8_t Bcd(uint64_t value) {
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

void StoreLittleEndian(uint8_t* target, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) target[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

uint32_t BitsPerPixel(uint32_t pixel_format) {
    const uint32_t bits = (pixel_format >> 16) & 0xFFu;
    return bits == 0 ? 8 : bits;
}

uint32_t TimeCodeOf(uint64_t counter, uint32_t rate) {
    if (rate == 0) return 0;
    const uint64_t frames = counter % rate;
    const uint64_t seconds = counter / rate;
    return static_cast<uint32_t>(Bcd(frames)) | (static_cast<uint32_t>(Bcd(seconds % 60)) << 8) |
           (static_cast<uint32_t>(Bcd(seconds / 60 % 60)) << 16) |
           (static_cast<uint32_t>(Bcd(seconds / 3600 % 24)) << 24);
}

uint32_t WriteFrame(uint8_t* data, uint32_t size, const FrameFormat& format, uint64_t counter,
                    bool minimal) {
    const uint32_t filled = std::min(size, format.payload);
    if (!minimal && filled > 0) {
        // Each line starts one step further than the one above, and the whole image moves by
        // one step per frame: a diagonal ramp that visibly scrolls. Lines are copied from a
        // ramp in blocks of 256 bytes.
        const uint32_t line_bytes =
            std::max(1u, format.height == 0 ? filled : format.payload / format.height);
        for (uint32_t start = 0, line = 0; start < filled; start += line_bytes, ++line) {
            const uint32_t end = std::min(filled, start + line_bytes);
            const auto base = static_cast<uint8_t>(counter + line);
            for (uint32_t at = start; at < end;) {
                const uint32_t block = std::min<uint32_t>(256, end - at);
                std::memcpy(data + at, kRamp.data() + static_cast<uint8_t>(base + (at - start)),
                            block);
                at += block;
            }
        }
    }
    if (format.time_code_rate != 0 && size >= 4) {
        StoreLittleEndian(data, TimeCodeOf(counter, format.time_code_rate), 4);
    }
    if (size >= kFrameCounterOffset + 8) StoreLittleEndian(data + kFrameCounterOffset, counter, 8);
    return filled;
}

}  // namespace tvn::sim
