/*
 * Checks two in-place adjustments: ApplyTimeOffset on the time fields of an image header and
 * AdjustTimeCode on a four-byte binary-coded decimal time code. Both are driven by tables of
 * input, offset and expected result, chosen around carries, borrows and the limits of the number
 * types.
 */
#include "timesource/time_code.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

namespace {

// The offset is a signed number of microseconds; the wanted milliseconds and microseconds stay
// within 0 to 999 even when the seconds turn negative.
struct OffsetCase {
    int32_t seconds;
    uint16_t milliseconds;
    uint16_t microseconds;
    int32_t offset;
    int32_t want_seconds;
    uint16_t want_milliseconds;
    uint16_t want_microseconds;
};

class TimeOffsetTest : public testing::TestWithParam<OffsetCase> {};

TEST_P(TimeOffsetTest, CarriesIntoTheSeconds) {
    const OffsetCase& c = GetParam();
    ImageHeader header{};
    header.seconds = c.seconds;
    header.milliseconds = c.milliseconds;
    header.microseconds = c.microseconds;
    ApplyTimeOffset(header, c.offset);
    EXPECT_EQ(header.seconds, c.want_seconds);
    EXPECT_EQ(header.milliseconds, c.want_milliseconds);
    EXPECT_EQ(header.microseconds, c.want_microseconds);
}

// Negative totals round the seconds down: 10 s less 2147.483648 s is -2137.483648 s, held as -2138
// s plus 516 ms and 352 µs. In the last case the carry takes the seconds past their maximum, and
// they are expected to wrap to the minimum.
INSTANTIATE_TEST_SUITE_P(
    Offsets, TimeOffsetTest,
    testing::Values(OffsetCase{10, 0, 0, -1, 9, 999, 999}, OffsetCase{10, 999, 999, 1, 11, 0, 0},
                    OffsetCase{10, 500, 250, 2500000, 13, 0, 250},
                    OffsetCase{10, 0, 0, -2500001, 7, 499, 999},
                    OffsetCase{0, 0, 0, std::numeric_limits<int32_t>::max(), 2147, 483, 647},
                    OffsetCase{10, 0, 0, std::numeric_limits<int32_t>::min(), -2138, 516, 352},
                    OffsetCase{std::numeric_limits<int32_t>::max(), 999, 999, 1,
                               std::numeric_limits<int32_t>::min(), 0, 0}));

using Code = std::array<uint8_t, 4>;  // frames, seconds, minutes, hours

// Each byte holds two decimal digits, tens in the upper half, so 0x29 is 29; the offset counts
// frames.
struct CodeCase {
    Code code;
    int32_t offset;
    int32_t frame_rate;
    Code want;
};

class TimeCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(TimeCodeTest, LeavesTheCodeAtTheOffsetTime) {
    // A copy, because the adjustment overwrites the code and the parameter is const.
    Code code = GetParam().code;
    AdjustTimeCode(code.data(), GetParam().offset, GetParam().frame_rate);
    EXPECT_EQ(code, GetParam().want);
}

// With offset 127 at 30 frames per second, 29 + 127 = 156 frames, which is 5 seconds and 6 frames.
// With -128, 10 seconds are 300 frames and 172 remain: 5 seconds and 22 frames. In the flag cases
// 0xE9 is 0xC0 with 29 frames, and the flag bits must survive the carry into the next field.
INSTANTIATE_TEST_SUITE_P(
    Codes, TimeCodeTest,
    testing::Values(
        // 10:20:30:29 + 1 and 10:20:30:00 - 1 at 30 frames per second
        CodeCase{{0x29, 0x30, 0x20, 0x10}, 1, 30, {0x00, 0x31, 0x20, 0x10}},
        CodeCase{{0x00, 0x30, 0x20, 0x10}, -1, 30, {0x29, 0x29, 0x20, 0x10}},
        // across midnight, both ways
        CodeCase{{0x27, 0x59, 0x59, 0x23}, 5, 30, {0x02, 0x00, 0x00, 0x00}},
        CodeCase{{0x00, 0x00, 0x00, 0x00}, -1, 30, {0x29, 0x59, 0x59, 0x23}},
        // flag bits: the top two of frames and hours, the top one of seconds and minutes
        CodeCase{{0xE9, 0xD9, 0xD9, 0xD0}, 1, 30, {0xC0, 0x80, 0x80, 0xD1}},
        CodeCase{{0xC0, 0x80, 0x80, 0xC0}, -1, 30, {0xE9, 0xD9, 0xD9, 0xE3}},
        // seconds and minutes from 40 up use the seventh bit
        CodeCase{{0x19, 0x45, 0x47, 0x01}, 1, 20, {0x00, 0x46, 0x47, 0x01}},
        CodeCase{{0x00, 0x40, 0x40, 0x01}, -1, 24, {0x23, 0x39, 0x40, 0x01}},
        // offsets beyond a byte-sized sum; only the low eight bits of the offset count
        CodeCase{{0x29, 0x00, 0x00, 0x00}, 127, 30, {0x06, 0x05, 0x00, 0x00}},
        CodeCase{{0x00, 0x10, 0x00, 0x00}, -128, 30, {0x22, 0x05, 0x00, 0x00}},
        CodeCase{{0x00, 0x00, 0x00, 0x00}, 257, 30, {0x01, 0x00, 0x00, 0x00}}));

}  // namespace
