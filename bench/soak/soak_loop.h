#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "host/host_interfaces.h"

namespace tvn::soak {

// A long run of the host's three-thread grab loop (a grabbing thread queueing, a reading thread
// reading and releasing, the grabber's stream thread) on a free-running simulated camera, with a
// reader that stalls at random so that the queue runs both empty and full, and a stop and start
// every `frames_per_start` frames.
struct SoakOptions {
    uint64_t frames = 10'000'000;
    uint64_t frames_per_start = 5000;
    SHORT buffers = 8;
    uint32_t seed = 1;
    // The chance per image that the reader stalls, and the longest stall. A stall of a few
    // buffers' worth of frames fills every buffer, so the grabbing thread overruns.
    double stall_probability = 0.002;
    uint32_t longest_stall_us = 2000;
};

struct SoakResult {
    uint64_t frames_read = 0;
    uint64_t starts = 0;
    uint64_t frames_out_of_order = 0;     // an image that is not the camera's next frame
    uint64_t stamps_out_of_order = 0;     // an image stamped earlier than the one before it
    uint64_t starts_missing_buffers = 0;  // a start that did not find every buffer in its lists
    uint64_t queue_overruns = 0;
    uint64_t read_overruns = 0;
    uint64_t stalls = 0;
    int64_t resident_growth_kib = 0;  // from the end of the first start to the end of the run
    double seconds = 0;
    std::string failure;  // the first host call that failed, empty when none did

    bool ok() const {
        return failure.empty() && frames_out_of_order == 0 && stamps_out_of_order == 0 &&
               starts_missing_buffers == 0;
    }
};

// Runs the loop on a grabber that the caller has loaded; the camera must be set to free run.
// Progress lines, one per `progress_every` frames, go to `progress` when it is not null.
SoakResult RunSoak(ITavrinGenericGrabber* grabber, ITavrinBufferUsageProp* usage,
                   const SoakOptions& options, std::ostream* progress,
                   uint64_t progress_every = 1'000'000);

// The resident memory of the process in KiB; 0 where the system does not say.
int64_t ResidentKib();

// The figures of a run, one per line.
void PrintResult(const SoakResult& result, std::ostream& out);

}  // namespace tvn::soak
