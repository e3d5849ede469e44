// How the simulated camera writes one frame into a buffer.

#include "sdk/sim/frame_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sdk/sim/sim_control.h"

namespace tvn::sim {
namespace {

// Checks the frame writer on small images in memory: the pixel size taken from the format, the
// time code, the moving pattern, the embedded frame counter and the buffer limit. The helper below
// builds an image format with one byte per pixel, so the payload is width times height, 256 bytes
// for 64 by 4. It sets no time code rate; tests that want a time code add one. Buffers are filled
// with 0xEE beforehand wherever untouched bytes have to be recognised.
FrameFormat Mono8(uint32_t width, uint32_t height) {
    FrameFormat format;
    format.width = width;
    format.height = height;
    format.pixel_format = 0x01080001;
    format.payload = width * height;
    return format;
}

// Copies the bytes out, as the counter's place in the image need not be aligned for a 64-bit read.
// The image must reach at least 8 bytes past the counter's offset.
uint64_t CounterAt(const std::vector<uint8_t>& image) {
    uint64_t counter = 0;
    std::memcpy(&counter, image.data() + kFrameCounterOffset, sizeof counter);
    return counter;
}

TEST(FrameWriter, BitsPerPixelComeFromThePixelFormat) {
    // The bit count stands in bits 16 to 23 of the format: 0x010C0004 holds 0x0C there, which is
    // 12. A format of 0 has no count and falls back to 8.
    const struct {
        uint32_t format;
        uint32_t bits;
    } cases[] = {{0x01080001, 8},
                 {0x01100003, 16},
                 {0x010C0004, 12},
                 {0x02180014, 24},
                 {0x0210001F, 16},
                 {0x02300022, 48},
                 {0, 8}};
    for (const auto& c : cases) EXPECT_EQ(BitsPerPixel(c.format), c.bits) << std::hex << c.format;
}

TEST(FrameWriter, TimeCodeIsBinaryCodedFramesSecondsMinutesHours) {
    // Each decimal digit takes four bits. At 25 frames a second, counter 25 * 59 + 7 is second 59,
    // frame 7, so the code is 0x5907. A full day, 30 * 3600 * 24 frames at rate 30, wraps to zero.
    const struct {
        uint64_t counter;
        uint32_t rate;
        uint32_t code;  // bytes 0..3: frames, seconds, minutes, hours
    } cases[] = {
        {0, 25, 0x00000000},
        {24, 25, 0x00000024},
        {25, 25, 0x00000100},
        {25ull * 59 + 7, 25, 0x00005907},
        {25ull * 60, 25, 0x00010000},
        {30ull * (3600 * 23 + 60 * 45 + 41) + 29, 30, 0x23454129},
        {30ull * 3600 * 24, 30, 0x00000000},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeCodeOf(c.counter, c.rate), c.code) << c.counter;
}

TEST(FrameWriter, PatternMovesOneStepPerFrameAndLineAndCarriesTheCounter) {
    std::vector<uint8_t> image(size_t{64} * 4, 0xEE);
    ASSERT_EQ(
        WriteFrame(image.data(), static_cast<uint32_t>(image.size()), Mono8(64, 4), 300, false),
        image.size());
    EXPECT_EQ(CounterAt(image), 300u);
    // Outside the counter's bytes: pixel x of line y holds counter + y + x (mod 256).
    EXPECT_EQ(image[0], static_cast<uint8_t>(300));
    // The sum is cut to one byte: 300 + 20 = 320 is stored as 64.
    EXPECT_EQ(image[20], static_cast<uint8_t>(300 + 20));
    EXPECT_EQ(image[64 * 3 + 5], static_cast<uint8_t>(300 + 3 + 5));
    std::vector<uint8_t> next(image.size());
    WriteFrame(next.data(), static_cast<uint32_t>(next.size()), Mono8(64, 4), 301, false);
    // The cast makes the expected value wrap from 255 to 0 as the pixel does; without it the
    // addition would give 256.
    EXPECT_EQ(next[64 * 3 + 5], static_cast<uint8_t>(image[64 * 3 + 5] + 1));
}

TEST(FrameWriter, MinimalFillWritesOnlyTheCounterAndTheTimeCode) {
    std::vector<uint8_t> image(size_t{64} * 4, 0xEE);
    FrameFormat format = Mono8(64, 4);
    format.time_code_rate = 25;
    // Counter 26 at 25 frames a second is second 1, frame 1, hence the code 0x0101 in the first
    // four bytes.
    WriteFrame(image.data(), static_cast<uint32_t>(image.size()), format, 26, true);
    EXPECT_EQ(CounterAt(image), 26u);
    uint32_t code = 0;
    std::memcpy(&code, image.data(), sizeof code);
    EXPECT_EQ(code, 0x00000101u);
    // The two loops cover the gap between time code and counter and everything after the counter;
    // the fill must survive in both.
    for (size_t i = 4; i < kFrameCounterOffset; ++i) EXPECT_EQ(image[i], 0xEE) << i;
    for (size_t i = kFrameCounterOffset + 8; i < image.size(); ++i) EXPECT_EQ(image[i], 0xEE) << i;
}

TEST(FrameWriter, NeverWritesPastTheBuffer) {
    // Sizes around the small fields: 3 is too short for the four-byte time code, 4 just holds it.
    // All are far below the 307200 bytes of a 640 by 480 image.
    const uint32_t sizes[] = {0, 3, 4, 15, 16, 100};
    for (const uint32_t size : sizes) {
        // The 32 extra bytes behind the stated size show any write past the end without leaving
        // the vector's memory.
        std::vector<uint8_t> memory(size + 32, 0xEE);
        FrameFormat format = Mono8(640, 480);
        format.time_code_rate = 30;
        // The return value is the number of bytes that fit, not the payload of the format.
        EXPECT_EQ(WriteFrame(memory.data(), size, format, 7, false), size);
        for (size_t i = size; i < memory.size(); ++i) ASSERT_EQ(memory[i], 0xEE) << size;
    }
}

}  // namespace
}  // namespace tvn::sim
