#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "exit_code.h"
#include "frame_statistics.h"
#include "frame_store.h"
#include "grabber.h"
#include "module_debug_output.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "progress_display.h"

namespace tvnhost {

struct GrabLimits {
    std::optional<uint64_t> frames;  // stop after this many images
    std::optional<double> seconds;   // stop after this long
    // Give up when the reading thread, ready for the next image (from the start of acquisition,
    // then from the release of the image before), gets none for this long.
    double image_timeout_seconds = 10;
    std::function<bool()> stop_signal;  // when set: stop once it answers true
    // When set: fail the grab once it answers a reason (the stop signal can no longer come).
    std::function<std::string()> stop_signal_failure;
};

struct GrabResult {
    enum class Stop { kFrames, kDuration, kInterrupt, kSignal, kFailure };
    Stop stop = Stop::kFrames;
    ImageFormat format;
    int buffers = 0;
    FrameStatistics statistics;           // the images read (and, with an output folder, saved)
    uint64_t queue_overruns = 0;          // QueueNextBuffer waited for a free buffer
    uint64_t read_waits = 0;              // GetNextImage waited for an image
    uint64_t dropped = 0;                 // images read but not saved
    int32_t left_at_stop = 0;             // images or unfilled buffers in the filled list at stop
    int32_t maximum_usage = 0;            // the most filled images waiting at once, before the stop
    std::optional<int64_t> lost_frames;   // as the camera reported them
    std::optional<PacketCounts> packets;  // as the Aravis camera SDK reported them
    double wall_seconds = 0;
    std::optional<ExitCode> failure_code;
    std::string failure;  // empty unless stop is kFailure
};

// One grab as a host runs it: buffers allocated, acquisition started, a grabbing thread that
// queues buffers and a reading thread that takes, saves and releases images, then a clean stop:
// acquisition stopped and every buffer freed, also when the grab fails or is interrupted.
class GrabSession {
public:
    GrabSession(Grabber& grabber, int buffers, const GrabLimits& limits, FrameStore* store,
                ModuleDebugOutput& debug, ProgressDisplay& progress);
    GrabSession(const GrabSession&) = delete;
    GrabSession& operator=(const GrabSession&) = delete;

    GrabResult Run();

private:
    // The host's two threads.
    void QueueBuffers();
    void ReadImages();
    void StartThreads();
    // Watches the run on the caller's thread (stop conditions, time-out, progress) until both
    // threads have ended.
    void Supervise(int64_t start);
    uint32_t TickMs(int64_t now) const;
    // Stops acquisition, gives the images and buffers back and completes the output.
    void GiveBack(GrabResult& result);
    void Fail(ExitCode code, const std::string& message);
    // True, after failing the grab, when the reading thread has waited past the image time-out.
    bool ImageTimedOut(int64_t now);
    std::string ProgressLine(double elapsed) const;

    Grabber& grabber_;
    int buffers_;
    GrabLimits limits_;
    FrameStore* store_;
    ModuleDebugOutput& debug_;
    ProgressDisplay& progress_;

    std::atomic<bool> stop_{false};   // queue no more buffers; read the ones queued
    std::atomic<bool> abort_{false};  // both threads leave at once
    std::atomic<bool> queueing_done_{false};
    std::atomic<uint64_t> queued_{0};
    std::atomic<uint64_t> read_{0};
    std::atomic<uint64_t> queue_overruns_{0};
    std::atomic<uint64_t> read_waits_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<int64_t> first_image_ns_{0};  // steady clock, when the first image arrived
    std::atomic<int64_t> last_image_ns_{0};   // and the latest
    std::atomic<int64_t> ready_ns_{0};        // when the reading thread became ready for one
    int64_t image_timeout_ns_ = 0;

    std::mutex failure_lock_;
    std::optional<ExitCode> failure_code_;
    std::string failure_;

    tvn::platform::ManualResetEvent reading_ended_;

    FrameStatistics statistics_;  // written by the reading thread only, read after it ended
    GrabResult::Stop stop_reason_ = GrabResult::Stop::kFrames;

    // Last, so that they end before anything they use goes.
    std::unique_ptr<tvn::platform::Thread> reader_;
    std::unique_ptr<tvn::platform::Thread> queuer_;
};

}  // namespace tvnhost
