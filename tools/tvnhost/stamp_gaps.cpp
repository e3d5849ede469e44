#include "stamp_gaps.h"

#include <algorithm>

namespace tvnhost {
namespace {

// The intervals that teach the period; before three, no gap is counted.
constexpr std::size_t kLearnedFrom = 15;
constexpr std::size_t kLeastToJudge = 3;

}  // namespace

int64_t StampGaps::Period() const {
    if (first_intervals_.size() < kLeastToJudge) return 0;
    std::vector<int64_t> sorted = first_intervals_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[(sorted.size() - 1) / 2];
}

uint64_t StampGaps::Add(int64_t stamp_us) {
    if (any_ && stamp_us > last_) {
        const int64_t interval = stamp_us - last_;
        if (first_intervals_.size() < kLearnedFrom) first_intervals_.push_back(interval);
        const int64_t period = Period();
        // Only an interval of at least one and a half periods is a gap: jitter is not.
        if (period > 0 && interval * 2 >= period * 3) {
            missing_ += static_cast<uint64_t>((interval + period / 2) / period - 1);
        }
    }
    // A stamp earlier than the one before (out of order) is no frame period.
    if (!any_ || stamp_us > last_) last_ = stamp_us;
    any_ = true;
    return missing_;
}

}  // namespace tvnhost
