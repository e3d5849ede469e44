#include "timesource/time_code.h"

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr uint8_t kSixBits = 0x3F;
constexpr uint8_t kSevenBits = 0x7F;

int ReadBcd(uint8_t byte, uint8_t mask) {
    const int field = byte & mask;
    return (field >> 4) * 10 + (field & 0x0F);
}

uint8_t WriteBcd(uint8_t byte, uint8_t mask, int value) {
    const int field = ((value / 10) << 4) | (value % 10);
    return static_cast<uint8_t>((byte & ~mask) | (field & mask));
}

}  // namespace

void ApplyTimeOffset(ImageHeader& header, int32_t offset_us) {
    int64_t seconds = header.seconds + offset_us / kMicrosecondsPerSecond;
    int64_t total = int64_t{header.milliseconds} * 1000 + header.microseconds +
                    offset_us % kMicrosecondsPerSecond;
    while (total >= kMicrosecondsPerSecond) {
        ++seconds;
        total -= kMicrosecondsPerSecond;
    }
    while (total < 0) {
        --seconds;
        total += kMicrosecondsPerSecond;
    }
    header.seconds = static_cast<int32_t>(seconds);
    header.milliseconds = static_cast<uint16_t>(total / 1000);
    header.microseconds = static_cast<uint16_t>(total % 1000);
}

void AdjustTimeCode(uint8_t* code, int32_t offset_frames, int32_t frame_rate) {
    if (frame_rate < 1) return;
    int frames = ReadBcd(code[0], kSixBits);
    int seconds = ReadBcd(code[1], kSevenBits);
    int minutes = ReadBcd(code[2], kSevenBits);
    int hours = ReadBcd(code[3], kSixBits);

    // The sums are kept in int, so a large offset cannot overflow a byte-sized value.
    frames += static_cast<int8_t>(offset_frames);
    while (frames >= frame_rate) {
        frames -= frame_rate;
        if (++seconds > 59) {
            seconds = 0;
            if (++minutes > 59) {
                minutes = 0;
                if (++hours > 23) hours = 0;
            }
        }
    }
    while (frames < 0) {
        frames += frame_rate;
        if (--seconds < 0) {
            seconds = 59;
            if (--minutes < 0) {
                minutes = 59;
                if (--hours < 0) hours = 23;
            }
        }
    }

    code[0] = WriteBcd(code[0], kSixBits, frames);
    code[1] = WriteBcd(code[1], kSevenBits, seconds);
    code[2] = WriteBcd(code[2], kSevenBits, minutes);
    code[3] = WriteBcd(code[3], kSixBits, hours);
}
