#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tvnhost {

// The frames of one camera for the timeline: their time stamps (microseconds of the shared
// timebase) in reading order, and the camera's frame period.
struct CameraTimes {
    std::vector<int64_t> stamps;
    int64_t period_us = 0;
};

// One row of the timeline: a moment and, per camera, the index of its frame nearest to it within
// half that camera's frame period, or none when the camera has no frame there.
struct TimelineRow {
    int64_t time_us = 0;
    std::vector<std::optional<std::size_t>> frames;  // one cell per camera, in the given order
    // The time between the earliest and the latest stamp of the row's frames, when every
    // camera has one.
    std::optional<int64_t> spread_us;
};

// Pairs the frames of several cameras by their time stamps. The rows are the frames of the
// camera with the shortest frame period (the first such camera on a tie), and besides them the
// frames of the other cameras that lie farther than half that period from every one of its
// frames: the moments it missed. A camera's frame can sit in several rows when it runs slower
// than the rows come (a camera at half the rate fills every row, each frame twice); a camera
// that missed a frame leaves the rows of that moment empty.
std::vector<TimelineRow> PairTimeline(const std::vector<CameraTimes>& cameras);

struct SpreadFigures {
    std::size_t paired_rows = 0;  // rows in which every camera has a frame
    int64_t minimum_us = 0;
    int64_t median_us = 0;  // the lower middle value for an even count
    int64_t maximum_us = 0;
};
// The spread of the rows in which every camera has a frame; nullopt when there is none.
std::optional<SpreadFigures> SummariseSpread(const std::vector<TimelineRow>& rows);

}  // namespace tvnhost
