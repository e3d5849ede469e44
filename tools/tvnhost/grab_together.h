#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "grab_session.h"
#include "start_gate.h"

namespace tvnhost {

// The grabs of several cameras in one process, run together: each session on a thread of its
// own, all acquisitions started before any buffer is queued, and all stopped as soon as one
// grab ends (its frame count reached, its failure, the stop condition) or the given limits
// stop them all (the duration, Ctrl-C). Buffers are allocated and acquisition stopped one camera
// at a time (GrabLimits::one_at_a_time).
class GrabTogether {
public:
    explicit GrabTogether(std::size_t cameras);
    GrabTogether(const GrabTogether&) = delete;
    GrabTogether& operator=(const GrabTogether&) = delete;

    // The limits of one camera's session: `limits` and the joint start and stop.
    GrabLimits LimitsFor(const GrabLimits& limits);

    // Runs every session (in the order given to LimitsFor) and waits for all; `tick` runs on
    // the caller's thread about every 100 ms meanwhile. A session that throws before it started
    // ends the others before they queue anything; its failure is in its result.
    std::vector<GrabResult> Run(const std::vector<GrabSession*>& sessions,
                                const std::function<void()>& tick);

    // The session whose grab ended first and so stopped the others, once one did.
    std::optional<std::size_t> first_to_end() const;

private:
    void Ended(std::size_t index);

    StartGate gate_;
    std::mutex one_at_a_time_;
    std::atomic<bool> ended_{false};
    std::atomic<std::size_t> first_to_end_{0};
};

}  // namespace tvnhost
