// The corrections applied to every committed image, on arbitrary header bytes, time codes,
// offsets and frame rates: the stamp stays a valid time and the time code a valid code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "timesource/time_code.h"

namespace {

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
    T value{};
    const size_t bytes = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, bytes);
    data += bytes;
    size -= bytes;
    return value;
}

int Bcd(uint8_t byte) {
    return (byte >> 4) * 10 + (byte & 0x0F);
}

bool ValidBcd(uint8_t byte, int limit) {
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9 && Bcd(byte) < limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageHeader header{};
    header.seconds = Take<int32_t>(data, size);
    header.milliseconds = static_cast<uint16_t>(Take<uint16_t>(data, size) % 1000);
    header.microseconds = static_cast<uint16_t>(Take<uint16_t>(data, size) % 1000);
    const auto time_offset = Take<int32_t>(data, size);
    const int64_t before =
        int64_t{header.seconds} * 1'000'000 + header.milliseconds * 1000 + header.microseconds;
    ApplyTimeOffset(header, time_offset);
    if (header.milliseconds >= 1000 || header.microseconds >= 1000) std::abort();
    const int64_t after =
        int64_t{header.seconds} * 1'000'000 + header.milliseconds * 1000 + header.microseconds;
    // Only a stamp whose seconds leave the 32-bit range may differ from the plain sum.
    const int64_t sum = before + time_offset;
    const int64_t sum_seconds = sum >= 0 ? sum / 1'000'000 : -((-sum + 999'999) / 1'000'000);
    if (sum_seconds >= INT32_MIN && sum_seconds <= INT32_MAX && after != sum) std::abort();

    uint8_t code[4];
    for (uint8_t& byte : code) byte = Take<uint8_t>(data, size);
    const auto frame_offset = Take<int32_t>(data, size);
    // Time code runs at up to 30 frames per second.
    const int32_t frame_rate = 1 + Take<uint8_t>(data, size) % 30;
    const bool valid_before = ValidBcd(code[0] & 0x3F, frame_rate) &&
                              ValidBcd(code[1] & 0x7F, 60) && ValidBcd(code[2] & 0x7F, 60) &&
                              ValidBcd(code[3] & 0x3F, 24);
    uint8_t adjusted[4];
    std::memcpy(adjusted, code, sizeof code);
    AdjustTimeCode(adjusted, frame_offset, frame_rate);
    // A valid code stays valid and keeps its flag bits.
    if (valid_before &&
        (!ValidBcd(adjusted[0] & 0x3F, frame_rate) || !ValidBcd(adjusted[1] & 0x7F, 60) ||
         !ValidBcd(adjusted[2] & 0x7F, 60) || !ValidBcd(adjusted[3] & 0x3F, 24) ||
         (adjusted[0] & 0xC0) != (code[0] & 0xC0) || (adjusted[1] & 0x80) != (code[1] & 0x80) ||
         (adjusted[2] & 0x80) != (code[2] & 0x80) || (adjusted[3] & 0xC0) != (code[3] & 0xC0))) {
        std::abort();
    }
    return 0;
}
