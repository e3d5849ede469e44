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
#include "stamp_gaps.h"

namespace tvnhost {

struct GrabLimits {
    std::optional<uint64_t> frames;  // stop after this many images
    std::optional<double> seconds;   // stop after this long
    // Give up when the reading thread, ready for the next image (from the start of acquisition,
    // then from the release of the image before), gets none for this long.
    double image_timeout_seconds = 10;
    std::function<bool()> stop_signal;  // when set: stop once it answers true
    // When set: called once acquisition has started, before any buffer is queued, so that the
    // grabs of several cameras all start before the first image is taken. The grab ends at
    // once, with nothing queued, when it answers false.
    std::function<bool()> started;
    // When set: held around what the grabs of several cameras do one at a time. Acquisition
    // stops and the camera's lost-frame count is read under it, so that the count the module
    // reports is this camera's; the buffers are allocated under it, as two grabbers allocating
    // at once under Wine are refused now and then ("Not Enough memory").
    std::mutex* one_at_a_time = nullptr;
    // Releases an image unsaved, counted as dropped, when more than half the buffers (and more
    // than one) are filled, itself among them: a disk or encoder slower than the camera then
    // costs saved images, never the camera's buffers.
    bool drop_late = false;
    // When set: fail the grab once it answers a reason (the stop signal can no longer come).
    std::function<std::string()> stop_signal_failure;
};

// The counts of a running grab, as any thread may read them at any time.
struct GrabProgress {
    uint64_t frames = 0;  // images read
    uint64_t queue_overruns = 0;
    uint64_t read_waits = 0;
    uint64_t dropped = 0;
    uint64_t missing_by_stamps = 0;  // frames missing between the time stamps so far
};

struct GrabResult {
    enum class Stop { kFrames, kDuration, kInterrupt, kSignal, kFailure };
    Stop stop = Stop::kFrames;
    ImageFormat format;
    int buffers = 0;
    FrameStatistics statistics;           // the images read (and, with an output folder, saved)
    std::vector<uint64_t> frame_numbers;  // the number of each of them, in frames.csv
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
    // Safe from any thread while Run runs; the grab threads only count atomically.
    GrabProgress Progress() const;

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
    // With drop_late: whether so many images wait behind the one read that it goes unsaved.
    bool FallingBehind() const;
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
    std::atomic<uint64_t> missing_by_stamps_{0};
    std::atomic<int64_t> first_image_ns_{0};  // steady clock, when the first image arrived
    std::atomic<int64_t> last_image_ns_{0};   // and the latest
    std::atomic<int64_t> ready_ns_{0};        // when the reading thread became ready for one
    int64_t image_timeout_ns_ = 0;

    std::mutex failure_lock_;
    std::optional<ExitCode> failure_code_;
    std::string failure_;

    tvn::platform::ManualResetEvent reading_ended_;

    FrameStatistics statistics_;  // written by the reading thread only, read after it ended
    StampGaps gaps_;              // the same
    std::vector<uint64_t> frame_numbers_;  // the same
    GrabResult::Stop stop_reason_ = GrabResult::Stop::kFrames;

    // Last, so that they end before anything they use goes.
    std::unique_ptr<tvn::platform::Thread> reader_;
    std::unique_ptr<tvn::platform::Thread> queuer_;
};

}  // namespace tvnhost
