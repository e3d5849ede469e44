#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace tvn::aravis {

// The frames lost before the frames that Aravis returns, told by their GigE Vision block IDs.
// A frame that finds no buffer is never returned: it shows as a gap in the IDs. 16-bit IDs
// count 1 to 65535 and then start again at 1 (0 is never used); 64-bit IDs do not come round.
// Aravis fills several frames at once and returns a frame it gave up incomplete after later
// ones that came whole: such a late frame lies in a gap already counted, and is taken out of
// it again (it is lost as an incomplete frame instead). An ID that goes back to no gap, or
// moves by half the 16-bit range or more, is a counter started again (a camera that restarts
// it with its acquisition), not a gap.
class FrameGaps {
public:
    // Takes the ID of the next frame Aravis returned.
    void Add(uint64_t frame_id) {
        if (!any_) {
            any_ = true;
            last_ = frame_id;
            return;
        }
        const int64_t step = Step(last_, frame_id);
        if (step == 0) return;
        if (step < 0 && step > -kShortIds / 2 && TakeOutOfGap(position_ + step)) return;
        if (step > 1 && step < kShortIds / 2) {
            gaps_.push_back({position_ + 1, position_ + step - 1});
            if (gaps_.size() > kGapsKept) gaps_.pop_front();
            missed_ += static_cast<uint64_t>(step - 1);
        }
        if (step < 0 || step >= kShortIds / 2) gaps_.clear();  // a counter started again
        position_ += step > 0 && step < kShortIds / 2 ? step : kShortIds;
        last_ = frame_id;
    }
    uint64_t missed() const { return missed_; }

private:
    static constexpr int64_t kShortIds = 0xffff;  // 1 to 65535
    static constexpr size_t kGapsKept = 64;       // late frames are found in the latest gaps

    struct Gap {
        int64_t first;  // positions in the sequence of IDs, unrolled
        int64_t last;
    };

    // How many IDs `next` comes after `previous`: negative when before it.
    static int64_t Step(uint64_t previous, uint64_t next) {
        if (previous > kShortIds || next > kShortIds || previous == 0 || next == 0) {
            return static_cast<int64_t>(next - previous);
        }
        int64_t step = (static_cast<int64_t>(next) - static_cast<int64_t>(previous)) % kShortIds;
        if (step > kShortIds / 2) step -= kShortIds;
        if (step < -kShortIds / 2) step += kShortIds;
        return step;
    }

    // Whether the frame at `position` was counted in a gap; it is taken out of it.
    bool TakeOutOfGap(int64_t position) {
        for (auto gap = gaps_.begin(); gap != gaps_.end(); ++gap) {
            if (position < gap->first || position > gap->last) continue;
            const Gap before{gap->first, position - 1};
            const Gap after{position + 1, gap->last};
            gap = gaps_.erase(gap);
            if (after.first <= after.last) gap = gaps_.insert(gap, after);
            if (before.first <= before.last) gaps_.insert(gap, before);
            --missed_;
            return true;
        }
        return false;
    }

    bool any_ = false;
    uint64_t last_ = 0;
    int64_t position_ = 0;  // of the last ID
    uint64_t missed_ = 0;
    std::deque<Gap> gaps_;
};

}  // namespace tvn::aravis
