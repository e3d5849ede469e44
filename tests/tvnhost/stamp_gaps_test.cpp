// The frames missing between a camera's time stamps, counted while it grabs.
#include "stamp_gaps.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvnhost {
namespace {

// Feeds the stamps in order to a new `StampGaps` and reads the count at the end, so no case
// inherits the period of another.
uint64_t MissingIn(const std::vector<int64_t>& stamps) {
    StampGaps gaps;
    for (const int64_t stamp : stamps) gaps.Add(stamp);
    return gaps.missing();
}

TEST(StampGapsTest, CountsTheFramesEachGapStandsFor) {
    struct Case {
        const char* what;
        std::vector<int64_t> stamps;
        uint64_t missing;
    };
    // After steps of 100, a step of 200 hides one frame, and 420 (300 to 720) is about four
    // periods, so three. With 250 skipped, 300 to 400 is a plain period.
    const std::vector<Case> cases = {
        {"no gap", {0, 100, 200, 300, 400}, 0},
        {"jitter is no gap", {0, 100, 190, 310, 400, 540}, 0},
        {"one frame", {0, 100, 200, 300, 500}, 1},
        {"three frames, a little late", {0, 100, 200, 300, 720}, 3},
        {"a gap once the period is known", {0, 100, 200, 300, 500, 600}, 1},
        {"too few intervals to judge", {0, 100, 400, 500}, 0},
        {"a stamp out of order is skipped", {0, 100, 200, 300, 250, 400}, 0},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MissingIn(c.stamps), c.missing) << c.what;
}

}  // namespace
}  // namespace tvnhost
