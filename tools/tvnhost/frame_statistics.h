#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tvnhost {

// Microseconds since 1970 from the time stamp of an ImageHeader.
int64_t TimeStampMicroseconds(int32_t seconds, uint16_t milliseconds, uint16_t microseconds);

// The time stamps of the images read, in reading order, and what they tell.
class FrameStatistics {
public:
    struct Intervals {
        int64_t minimum = 0;  // microseconds
        int64_t median = 0;   // the lower middle value for an even count
        int64_t maximum = 0;
    };

    void Add(int64_t time_stamp_us);

    uint64_t frames() const { return frames_; }
    // Time between consecutive images; nullopt with fewer than two images.
    std::optional<Intervals> intervals() const;
    // Images per second over the time stamps of the first and last image; nullopt with fewer
    // than two images or no time between them.
    std::optional<double> frames_per_second() const;
    // Images whose time stamp is earlier than that of the image read before them.
    uint64_t backwards() const { return backwards_; }
    // Every time stamp, in reading order: what the timeline of several cameras pairs.
    const std::vector<int64_t>& stamps() const { return stamps_; }

private:
    uint64_t frames_ = 0;
    int64_t first_ = 0;
    int64_t last_ = 0;
    uint64_t backwards_ = 0;
    std::vector<int64_t> intervals_;
    std::vector<int64_t> stamps_;
};

}  // namespace tvnhost
