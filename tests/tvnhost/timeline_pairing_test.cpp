// Frames of several cameras paired by their time stamps: which frames belong together and which
// camera missed one.
#include "timeline_pairing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tvnhost {
namespace {

// Stamps every `period` from `start`, `count` of them, leaving out the positions in `missing`.
std::vector<int64_t> Stamps(int64_t start, int64_t period, int count,
                            const std::vector<int>& missing = {}) {
    std::vector<int64_t> stamps;
    for (int i = 0; i < count; ++i) {
        if (std::find(missing.begin(), missing.end(), i) == missing.end()) {
            stamps.push_back(start + i * period);
        }
    }
    return stamps;
}

// The rows as text, "time:cell,cell" with "-" for an empty cell, to compare whole timelines.
std::vector<std::string> Text(const std::vector<TimelineRow>& rows) {
    std::vector<std::string> text;
    for (const TimelineRow& row : rows) {
        std::string line = std::to_string(row.time_us) + ":";
        for (std::size_t c = 0; c < row.frames.size(); ++c) {
            if (c > 0) line += ",";
            line += row.frames[c] ? std::to_string(*row.frames[c]) : "-";
        }
        text.push_back(line);
    }
    return text;
}

TEST(TimelinePairingTest, CamerasAtOneRatePairFrameForFrameWithTheirOffsetAsSpread) {
    const auto rows = PairTimeline({{Stamps(1000, 100, 4), 100}, {Stamps(1030, 100, 4), 100}});
    EXPECT_EQ(Text(rows),
              (std::vector<std::string>{"1000:0,0", "1100:1,1", "1200:2,2", "1300:3,3"}));
    for (const TimelineRow& row : rows) EXPECT_EQ(row.spread_us, 30);
    const auto spread = SummariseSpread(rows);
    ASSERT_TRUE(spread);
    EXPECT_EQ(spread->paired_rows, 4u);
    EXPECT_EQ(spread->minimum_us, 30);
    EXPECT_EQ(spread->maximum_us, 30);
}

TEST(TimelinePairingTest, TheFasterCameraMakesTheRowsWhateverTheOrderGiven) {
    // 30 and 15 frames a second: the slower camera's frame is nearest to two rows each.
    const std::vector<std::string> expected = {"0:0,0", "33333:1,0", "66666:2,1", "99999:3,1",
                                               "133332:4,2"};
    EXPECT_EQ(Text(PairTimeline({{Stamps(0, 33333, 5), 33333}, {Stamps(0, 66666, 3), 66666}})),
              expected);
    const auto swapped =
        Text(PairTimeline({{Stamps(0, 66666, 3), 66666}, {Stamps(0, 33333, 5), 33333}}));
    EXPECT_EQ(swapped[1], "33333:0,1");
}

TEST(TimelinePairingTest, AFrameMissedBySlowerCameraLeavesItsCellsEmpty) {
    // The 15 fps camera lost its frame at 66666: no frame of it lies within 33333 us of there.
    const auto rows =
        PairTimeline({{Stamps(0, 33333, 5), 33333}, {Stamps(0, 66666, 3, {1}), 66666}});
    EXPECT_EQ(Text(rows), (std::vector<std::string>{"0:0,0", "33333:1,0", "66666:2,-", "99999:3,1",
                                                    "133332:4,1"}));
    EXPECT_FALSE(rows[2].spread_us);
    EXPECT_EQ(SummariseSpread(rows)->paired_rows, 4u);
}

TEST(TimelinePairingTest, AFrameMissedByTheFasterCameraStillHasItsRow) {
    const auto rows = PairTimeline({{Stamps(0, 100, 5, {2}), 100}, {Stamps(10, 100, 5), 100}});
    EXPECT_EQ(Text(rows),
              (std::vector<std::string>{"0:0,0", "100:1,1", "210:-,2", "300:2,3", "400:3,4"}));
}

TEST(TimelinePairingTest, FramesFartherThanHalfAPeriodAreNotPaired) {
    // Half of 100 is the reach: 50 away still pairs, 51 away does not.
    EXPECT_EQ(Text(PairTimeline({{{0}, 100}, {{50}, 100}})), (std::vector<std::string>{"0:0,0"}));
    EXPECT_EQ(Text(PairTimeline({{{0}, 100}, {{51}, 100}})),
              (std::vector<std::string>{"0:0,-", "51:-,0"}));
}

TEST(TimelinePairingTest, EdgeCases) {
    EXPECT_TRUE(PairTimeline({}).empty());
    EXPECT_TRUE(PairTimeline({{{}, 100}, {{}, 100}}).empty());
    EXPECT_FALSE(SummariseSpread({}));
    // A camera without frames leaves its column empty and no row is paired.
    const auto rows = PairTimeline({{{}, 100}, {{5, 105}, 100}});
    EXPECT_EQ(Text(rows), (std::vector<std::string>{"5:-,0", "105:-,1"}));
    EXPECT_FALSE(SummariseSpread(rows));
    // An unknown period (one frame) pairs only the same stamp.
    EXPECT_EQ(Text(PairTimeline({{{7}, 0}, {{7, 8}, 0}})),
              (std::vector<std::string>{"7:0,0", "8:-,1"}));
    // Stamps out of order are still found; the cell names the frame by its reading position.
    EXPECT_EQ(Text(PairTimeline({{{200, 100, 300}, 100}, {{100, 200, 300}, 100}})),
              (std::vector<std::string>{"100:1,0", "200:0,1", "300:2,2"}));
}

TEST(TimelinePairingTest, SpreadFiguresTakeTheLowerMiddleValue) {
    const auto rows = PairTimeline({{{0, 100, 200, 300}, 100}, {{40, 110, 230, 320}, 100}});
    const auto spread = SummariseSpread(rows);
    ASSERT_TRUE(spread);
    EXPECT_EQ(spread->minimum_us, 10);
    EXPECT_EQ(spread->median_us, 20);
    EXPECT_EQ(spread->maximum_us, 40);
}

}  // namespace
}  // namespace tvnhost
