#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "grabber_changes.h"
#include "host/image_header.h"
#include "host_options.h"
#include "image_format.h"
#include "input_trigger.h"
#include "loaded_grabber.h"
#include "module_debug_output.h"
#include "platform/dynamic_library.h"
#include "platform/thread.h"

namespace tvngst {

// What the element asks of the grabber, from its properties.
struct StreamOptions {
    tvnhost::CommonOptions common;  // the module's path and the host's registry path
    std::filesystem::path sdk;      // the camera SDK library to load first; empty: the module's own
    std::string camera;  // empty: the one the grabber opens; a number: its place in the list;
                         // else the camera list's name, "MODEL [SERIAL]"
    std::optional<tvnhost::RegionOfInterest> roi;
    std::vector<std::string> settings;     // "KEY=VALUE"
    std::vector<std::string> adjustments;  // "KEY=VALUE"
    std::vector<std::string> features;     // "GROUP/FEATURE=VALUE"
    int buffers = 8;
    // Queue no more buffers than images wanted (num-buffers), so that the camera stops filling
    // them once the stream has what it needs.
    std::optional<uint64_t> frames;
    std::optional<tvnhost::LineCondition> start_on;
    std::optional<tvnhost::LineCondition> stop_on;
    int start_line = 0;
    int stop_line = 0;
    int input_delay_ms = 10;
    double image_timeout_seconds = 10;
};

// The counts the element reports; lost frames only once the grabber has told them.
struct StreamStats {
    uint64_t frames = 0;          // images delivered
    uint64_t queue_overruns = 0;  // queueing waited: every buffer was filled or queued
    uint64_t read_waits = 0;      // reading waited: no image was ready
    uint64_t full_lists = 0;  // images read while every buffer was filled (none with the camera)
    int32_t buffers = 0;
    int32_t buffers_filled = 0;  // filled images waiting now
    int32_t maximum_filled = 0;  // the most that waited at once
    std::optional<int64_t> lost_frames;
    std::string time_source;
    std::optional<LONG> sync_status;
};

// The grabber as the element hosts it: the module loaded by path with one grabber, the camera
// chosen and configured, and, once started, acquisition with a queueing thread of its own while
// the element's streaming thread reads. Every failure is a HostError with the grabber's text.
class CameraStream {
public:
    explicit CameraStream(const StreamOptions& options);
    ~CameraStream();
    CameraStream(const CameraStream&) = delete;
    CameraStream& operator=(const CameraStream&) = delete;

    tvnhost::ImageFormat Format() const { return loaded_->grabber().ReadImageFormat(); }
    // The choices of the image format setting ("Mono 8", "Bayer RG 8", ...).
    std::vector<tvnhost::SettingChoice> PixelFormats() const;
    LONG CurrentPixelFormat() const;
    void ChoosePixelFormat(LONG value);
    // Adjustments and features changed at once, also while acquiring.
    void Change(const std::vector<std::string>& adjustments,
                const std::vector<std::string>& features);

    // Waits for the start condition when there is one, then starts acquisition; false when
    // Wake came first.
    bool Start();
    // The next image, held until Release; nullptr when Wake or the stop condition ended the
    // wait. Throws when reading fails or no image came within the time-out of waiting.
    const ImageHeader* Next();
    void Release();
    // Every buffer was filled when the last image was read: the camera had none to fill.
    bool ListWasFull() const { return list_was_full_; }
    // Ends a wait of Start or Next, and every later one until Unwake.
    void Wake();
    void Unwake();
    bool StopConditionMet() const;
    // Stops acquisition and frees the buffers; the grabber then reports the lost frames.
    void Stop();

    StreamStats Stats() const;

private:
    void StartThreads();
    void QueueBuffers();
    void Watch();

    std::unique_ptr<tvn::platform::DynamicLibrary> sdk_;  // before the module, which needs it
    tvnhost::ModuleDebugOutput debug_;
    std::unique_ptr<tvnhost::LoadedGrabber> loaded_;
    std::unique_ptr<tvnhost::InputTrigger> trigger_;
    StreamOptions options_;

    bool acquiring_ = false;
    std::atomic<bool> woken_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> frames_{0};
    std::atomic<uint64_t> queued_{0};
    std::atomic<uint64_t> queue_overruns_{0};
    std::atomic<uint64_t> read_waits_{0};
    std::atomic<uint64_t> full_lists_{0};
    std::atomic<bool> list_was_full_{false};
    std::atomic<bool> queueing_failed_{false};

    // The image time-out: the watcher wakes a reader that waited too long.
    std::mutex watch_lock_;
    std::condition_variable watch_changed_;
    std::optional<std::chrono::steady_clock::time_point> reading_since_;
    bool timed_out_ = false;

    mutable std::mutex result_lock_;
    std::optional<int64_t> lost_frames_;
    std::string time_source_;
    std::string queue_failure_;

    // Last, so that they end before anything they use goes.
    std::unique_ptr<tvn::platform::Thread> queuer_;
    std::unique_ptr<tvn::platform::Thread> watcher_;
};

}  // namespace tvngst
