/*
 * Gathers image time stamps one by one and derives intervals and frame rate from them on request.
 */
#include "frame_statistics.h"

#include <algorithm>

namespace tvnhost {

int64_t TimeStampMicroseconds(int32_t seconds, uint16_t milliseconds, uint16_t microseconds) {
    // Widening before the multiplication matters: 1,700,000,000 seconds times 1,000,000 does not
    // fit in 32 bits.
    return int64_t{seconds} * 1'000'000 + int64_t{milliseconds} * 1000 + microseconds;
}

void FrameStatistics::Add(int64_t time_stamp_us) {
    if (frames_ == 0) {
        first_ = time_stamp_us;
    } else {
        const int64_t interval = time_stamp_us - last_;
        if (interval < 0) ++backwards_;
        intervals_.push_back(interval);
    }
    last_ = time_stamp_us;
    stamps_.push_back(time_stamp_us);
    ++frames_;
}

std::optional<FrameStatistics::Intervals> FrameStatistics::intervals() const {
    if (intervals_.empty()) return std::nullopt;
    // Works on a copy, since nth_element reorders its range and intervals_ must stay in reading
    // order. With four intervals the median index is (4 - 1) / 2 = 1.
    std::vector<int64_t> sorted = intervals_;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>((sorted.size() - 1) / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    const auto [minimum, maximum] = std::minmax_element(intervals_.begin(), intervals_.end());
    return Intervals{*minimum, *middle, *maximum};
}

std::optional<double> FrameStatistics::frames_per_second() const {
    if (frames_ < 2 || last_ <= first_) return std::nullopt;
    // Counts the gaps, not the images: 31 images over one second give 30.
    return static_cast<double>(frames_ - 1) * 1e6 / static_cast<double>(last_ - first_);
}

}  // namespace tvnhost
