#pragma once

#include <cstdint>
#include <vector>

namespace tvnhost {

// Counts the frames missing between the time stamps of a camera's images as they come: an
// interval of about k frame periods stands for k - 1 frames missed. The period is the median of
// the first intervals, so that neither jitter nor a gap among them skews it; what the camera
// itself reports when its stream stops is the exact figure.
class StampGaps {
public:
    // Takes the next image's stamp (microseconds); answers the frames missing so far.
    uint64_t Add(int64_t stamp_us);
    uint64_t missing() const { return missing_; }

private:
    int64_t Period() const;

    bool any_ = false;
    int64_t last_ = 0;
    std::vector<int64_t> first_intervals_;  // the period is learned from these
    uint64_t missing_ = 0;
};

}  // namespace tvnhost
