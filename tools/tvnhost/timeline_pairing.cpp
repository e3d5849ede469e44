/*
 * Builds a common timeline from the stamps of several cameras. One camera is chosen as reference
 * and its stamps become the row times, joined by stamps of other cameras that have no reference
 * frame near them. Each row then looks up the nearest frame of every camera through a sorted
 * index, and rows that found one for all cameras carry a spread. The summary works on those
 * spreads alone.
 */
#include "timeline_pairing.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace tvnhost {
namespace {

// One camera's frames ordered by time stamp, so that the nearest one is found by bisection
// also when the camera delivered some out of order.
class SortedFrames {
public:
    // Sorts indices rather than stamps, so results still refer to the reading order. Frames with
    // equal stamps stay in that order. The camera is held by reference and must outlive this
    // object.
    explicit SortedFrames(const CameraTimes& camera)
        : camera_(camera), order_(camera.stamps.size()) {
        std::iota(order_.begin(), order_.end(), std::size_t{0});
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            return camera_.stamps[a] < camera_.stamps[b];
        });
    }

    // The frame nearest to `time` within `reach` microseconds (the earlier one on a tie).
    std::optional<std::size_t> Nearest(int64_t time, int64_t reach) const {
        // Finds the first frame at or after the time; only it and the one just before can be
        // nearest.
        const auto after = std::lower_bound(
            order_.begin(), order_.end(), time,
            [&](std::size_t index, int64_t t) { return camera_.stamps[index] < t; });
        std::optional<std::size_t> best;
        int64_t best_distance = reach;
        const auto consider = [&](std::size_t index) {
            const int64_t distance = std::abs(camera_.stamps[index] - time);
            // A distance equal to the reach still counts, but only while nothing is chosen. With
            // stamps 100 and 200, time 150 and reach 50, both lie 50 away and 100, considered
            // first, stays.
            if (distance < best_distance || (distance == best_distance && !best)) {
                best = index;
                best_distance = distance;
            }
        };
        if (after != order_.begin()) consider(*(after - 1));
        if (after != order_.end()) consider(*after);
        return best;
    }

private:
    const CameraTimes& camera_;
    std::vector<std::size_t> order_;
};

// The camera whose frames make the rows: the shortest known period among cameras with frames.
std::optional<std::size_t> ReferenceCamera(const std::vector<CameraTimes>& cameras) {
    std::optional<std::size_t> reference;
    for (std::size_t c = 0; c < cameras.size(); ++c) {
        if (cameras[c].stamps.empty()) continue;
        if (!reference) {
            reference = c;
            continue;
        }
        const int64_t period = cameras[c].period_us, best = cameras[*reference].period_us;
        // A period of zero or less means unknown: it gives way to any known one and never replaces
        // another camera.
        if (period > 0 && (best <= 0 || period < best)) reference = c;
    }
    return reference;
}

// An unknown period gives a reach of 0, so only a frame with exactly the asked time matches.
int64_t HalfPeriod(const CameraTimes& camera) {
    return std::max<int64_t>(camera.period_us, 0) / 2;
}

}  // namespace

std::vector<TimelineRow> PairTimeline(const std::vector<CameraTimes>& cameras) {
    const std::optional<std::size_t> reference = ReferenceCamera(cameras);
    if (!reference) return {};
    std::vector<SortedFrames> sorted;
    sorted.reserve(cameras.size());
    for (const CameraTimes& camera : cameras) sorted.emplace_back(camera);

    std::vector<int64_t> times = cameras[*reference].stamps;
    const int64_t reference_reach = HalfPeriod(cameras[*reference]);
    for (std::size_t c = 0; c < cameras.size(); ++c) {
        if (c == *reference) continue;
        for (const int64_t stamp : cameras[c].stamps) {
            // With a reference period of 10000 the reach is 5000: if the reference has frames at
            // 10000 and 30000, a stamp of 20010 is 9990 from the nearest and adds a row, while
            // 10003 adds none.
            if (!sorted[*reference].Nearest(stamp, reference_reach)) times.push_back(stamp);
        }
    }
    std::sort(times.begin(), times.end());
    // Sorting first matters, as unique drops only neighbouring duplicates; each time makes one
    // row.
    times.erase(std::unique(times.begin(), times.end()), times.end());

    std::vector<TimelineRow> rows;
    rows.reserve(times.size());
    for (const int64_t time : times) {
        TimelineRow row{time, {}, std::nullopt};
        int64_t earliest = time, latest = time;
        bool complete = true;
        for (std::size_t c = 0; c < cameras.size(); ++c) {
            const auto frame = sorted[c].Nearest(time, HalfPeriod(cameras[c]));
            row.frames.push_back(frame);
            if (!frame) {
                complete = false;
                continue;
            }
            const int64_t stamp = cameras[c].stamps[*frame];
            // The first camera's stamp replaces the starting values. If that camera has no frame
            // the row is incomplete and these bounds go unused.
            if (c == 0 || stamp < earliest) earliest = stamp;
            if (c == 0 || stamp > latest) latest = stamp;
        }
        if (complete) row.spread_us = latest - earliest;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<SpreadFigures> SummariseSpread(const std::vector<TimelineRow>& rows) {
    std::vector<int64_t> spreads;
    for (const TimelineRow& row : rows) {
        if (row.spread_us) spreads.push_back(*row.spread_us);
    }
    // Without this return, the front, the back and the size minus one below would have nothing to
    // work on.
    if (spreads.empty()) return std::nullopt;
    std::sort(spreads.begin(), spreads.end());
    return SpreadFigures{spreads.size(), spreads.front(), spreads[(spreads.size() - 1) / 2],
                         spreads.back()};
}

}  // namespace tvnhost
