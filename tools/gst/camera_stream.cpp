/*
 * Opens a grabber, applies the chosen options and hands its images one at a time to a reading
 * thread. The constructor prepares the camera, Start begins acquisition, Next and Release take
 * turns for each image, and Stop ends it all. While acquiring, one thread queues buffers and
 * another watches for a wake-up, the stop condition and the image time-out. Both can end the
 * reader's wait, and the reader then finds the cause in shared flags. Wake holds until Unwake is
 * called.
 */
#include "camera_stream.h"

#include <charconv>
#include <iostream>
#include <sstream>

#include "grabber_changes.h"
#include "host_error.h"
#include "hresult_text.h"
#include "time_source_report.h"

namespace tvngst {
namespace {

using tvnhost::ExitCode;
using tvnhost::HostError;

// The keys of the fixed settings the element chooses through.
constexpr LONG kCameraListKey = 0;
constexpr LONG kImageFormatKey = 1;
// The longest pause between two looks at the flags: in the wait for the start condition, in the
// watching thread and while Stop joins the queueing thread.
constexpr uint32_t kTickMs = 50;

std::unique_ptr<tvn::platform::DynamicLibrary> LoadSdk(const std::filesystem::path& path) {
    // An empty path means no choice was made, so nothing is loaded ahead of the module.
    if (path.empty()) return nullptr;
    // Loaded first, it is the library the module's dependency resolves to.
    auto library = tvn::platform::DynamicLibrary::Load(path.string());
    if (!library) {
        throw HostError(ExitCode::kModule,
                        "the camera SDK library " + path.string() + " cannot be loaded");
    }
    return library;
}

// The camera list's choice the text names: its place in the list or its name.
LONG ChooseCamera(const std::vector<tvnhost::SettingChoice>& cameras, const std::string& text) {
    size_t index = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, index);
    // The text is a place only when all of it is digits: "1" is, while "1x" leaves a rest and "-1"
    // does not parse as unsigned, so those can match by name only.
    const bool numeric = error == std::errc() && last == end;
    for (size_t i = 0; i < cameras.size(); ++i) {
        // The value returned is the choice's own, which need not equal its place in the list.
        if ((numeric && i == index) || cameras[i].name == text) return cameras[i].value;
    }
    std::string names;
    for (size_t i = 0; i < cameras.size(); ++i) {
        names += (i > 0 ? ", " : "") + std::to_string(i) + " " + cameras[i].name;
    }
    throw HostError(ExitCode::kUsage, "camera: no camera '" + text + "' (the cameras: " +
                                          (names.empty() ? "none" : names) + ")");
}

}  // namespace

// The camera is chosen first, because the region, settings, adjustments and features then act on
// that camera. A failure leaves as an exception; acquisition has not begun by then, so there is
// nothing to stop.
CameraStream::CameraStream(const StreamOptions& options)
    : sdk_(LoadSdk(options.sdk)), debug_(false, std::cerr), options_(options) {
    // Parsed before the camera is touched, so that a bad text changes nothing.
    const auto settings = tvnhost::ParseChanges(options.settings, "settings");
    const auto adjustments = tvnhost::ParseChanges(options.adjustments, "adjustments");
    const auto features = tvnhost::ParseFeatureChanges(options.features, "features");
    loaded_ = std::make_unique<tvnhost::LoadedGrabber>(options.common);
    tvnhost::Grabber& grabber = loaded_->grabber();
    std::ostringstream shown;  // what the grabber read back; the element does not show it
    if (!options.camera.empty()) {
        const LONG camera =
            ChooseCamera(tvnhost::ReadChoices(grabber.settings(), kCameraListKey), options.camera);
        LONG current = -1;
        grabber.settings()->GetCurrentChoice(kCameraListKey, &current);
        // Naming the camera that is already current changes nothing.
        if (camera != current) {
            tvnhost::ChangeSetting(grabber, {kCameraListKey, std::to_string(camera)}, shown);
        }
    }
    if (options.roi) {
        const tvnhost::RegionOfInterest& roi = *options.roi;
        tvnhost::CheckedCall("setting the region of interest", [&] {
            return grabber.image()->SetROI(roi.width, roi.height, roi.x_offset, roi.y_offset);
        });
    }
    for (const tvnhost::Change& change : settings) tvnhost::ChangeSetting(grabber, change, shown);
    for (const tvnhost::Change& change : adjustments) {
        tvnhost::ChangeAdjustment(grabber, change, shown);
    }
    for (const tvnhost::FeatureChange& change : features) {
        tvnhost::ChangeFeature(grabber, change, shown);
    }
    // The trigger exists only when a condition was given, so other code has to test the option or
    // the pointer before using it.
    if (options.start_on || options.stop_on) {
        trigger_ = std::make_unique<tvnhost::InputTrigger>(loaded_->module());
    }
}

CameraStream::~CameraStream() {
    // Stop throws when the grabber reports a failure, and an exception leaving a destructor would
    // end the program.
    try {
        Stop();
    } catch (const std::exception&) {  // nothing to report to any more
    }
}

std::vector<tvnhost::SettingChoice> CameraStream::PixelFormats() const {
    return tvnhost::ReadChoices(loaded_->grabber().settings(), kImageFormatKey);
}

LONG CameraStream::CurrentPixelFormat() const {
    // This is what the caller gets if the grabber writes no value.
    LONG current = -1;
    loaded_->grabber().settings()->GetCurrentChoice(kImageFormatKey, &current);
    return current;
}

void CameraStream::ChoosePixelFormat(LONG value) {
    if (value == CurrentPixelFormat()) return;
    std::ostringstream shown;
    tvnhost::ChangeSetting(loaded_->grabber(), {kImageFormatKey, std::to_string(value)}, shown);
}

void CameraStream::Change(const std::vector<std::string>& adjustments,
                          const std::vector<std::string>& features) {
    std::ostringstream shown;
    for (const tvnhost::Change& change : tvnhost::ParseChanges(adjustments, "adjustments")) {
        tvnhost::ChangeAdjustment(loaded_->grabber(), change, shown);
    }
    for (const tvnhost::FeatureChange& change :
         tvnhost::ParseFeatureChanges(features, "features")) {
        tvnhost::ChangeFeature(loaded_->grabber(), change, shown);
    }
}

// Returns false when a wake-up came before the start condition was met. No buffers are allocated
// at that point and a later Stop has nothing to do.
bool CameraStream::Start() {
    if (options_.start_on) {
        trigger_->StoreStart(*options_.start_on, options_.start_line);
        trigger_->Arm(*options_.start_on, options_.start_line, options_.input_delay_ms);
        // Waiting in short slices lets the loop notice a wake-up, since waking the reader does not
        // end this wait.
        while (!trigger_->Wait(kTickMs)) {
            if (woken_) {
                trigger_->Disarm();
                return false;
            }
        }
    }
    // One trigger serves both conditions in turn, so the stop condition is armed only once the
    // start condition has been met.
    if (options_.stop_on) {
        trigger_->StoreStop(*options_.stop_on, options_.stop_line);
        trigger_->Arm(*options_.stop_on, options_.stop_line, options_.input_delay_ms);
    } else if (trigger_) {
        trigger_->Disarm();
    }
    ITavrinGenericGrabber* generic = loaded_->grabber().generic();
    tvnhost::CheckedCall("allocating the buffers", [&] {
        return generic->AllocateBuffers(static_cast<SHORT>(options_.buffers));
    });
    try {
        tvnhost::CheckedCall("starting acquisition", [&] { return generic->StartGrab(); });
    } catch (const HostError&) {
        // Stop would not free them, because acquisition is not yet marked as running.
        generic->FreeBuffers();
        throw;
    }
    // Set before the threads are created: if that fails, Stop still ends the grab, frees the
    // buffers and joins a queueing thread that did start.
    acquiring_ = true;
    // Cleared before the threads start, or their loops would end at once after an earlier Stop.
    stopping_ = false;
    // Counts anew for each start, as the frame limit does. The counters for Stats are not reset
    // here and add up over several starts.
    queued_ = 0;
    StartThreads();
    return true;
}

void CameraStream::StartThreads() {
    queuer_ = tvn::platform::Thread::Create([this] { QueueBuffers(); });
    watcher_ = tvn::platform::Thread::Create([this] { Watch(); });
    if (!queuer_ || !watcher_) throw HostError(ExitCode::kFailure, "cannot start the threads");
}

void CameraStream::QueueBuffers() {
    ITavrinGenericGrabber* generic = loaded_->grabber().generic();
    // With a limit of 3 the thread queues three buffers and ends, while the reader goes on taking
    // what was queued.
    while (!stopping_ && (!options_.frames || queued_ < *options_.frames)) {
        tvnhost::DiscardErrorInfo();
        const HRESULT result = generic->QueueNextBuffer();
        if (stopping_) break;  // a wake-up ends the wait without queueing
        if (FAILED(result)) {
            {
                std::lock_guard<std::mutex> lock(result_lock_);
                queue_failure_ = "queueing a buffer failed: " + tvnhost::DescribeFailure(result);
            }
            // Set after the text is stored, so a reader that sees the flag finds the message
            // complete.
            queueing_failed_ = true;
            // The reader may be waiting for an image that will now never be queued.
            generic->WakeReader();
            break;
        }
        // S_FALSE is a success code, so it passes the check above; the buffer counts as queued and
        // as an overrun.
        if (result == S_FALSE) ++queue_overruns_;
        ++queued_;
    }
}

void CameraStream::Watch() {
    const auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options_.image_timeout_seconds));
    std::unique_lock<std::mutex> lock(watch_lock_);
    while (!stopping_) {
        // The lock is free during the wait, which lets Next note when it began reading. An early
        // return from the wait only brings the checks forward, and a notification that is missed
        // costs one tick at most.
        watch_changed_.wait_for(lock, std::chrono::milliseconds(kTickMs));
        // A wake-up ends one wait, which the reader may begin again before it sees the flag:
        // repeated on every tick.
        // So does the stop condition, for an image that may never come.
        if (woken_ || StopConditionMet()) loaded_->grabber().generic()->WakeReader();
        // Checked once a tick, so the time-out is noticed late by up to about one tick: with 0.12
        // s and ticks at 50, 100 and 150 ms, it is found at 150 ms.
        if (reading_since_ && std::chrono::steady_clock::now() - *reading_since_ > timeout) {
            timed_out_ = true;
            loaded_->grabber().generic()->WakeReader();
        }
    }
}

// Returns null when a wake-up or the stop condition ended the wait, and throws for a failed read,
// failed queueing or a time-out. Each image returned has to be given back with Release before the
// next call.
const ImageHeader* CameraStream::Next() {
    ITavrinGenericGrabber* generic = loaded_->grabber().generic();
    // The time-out counts while this thread waits for an image, not while the pipeline holds
    // it up downstream.
    {
        std::lock_guard<std::mutex> lock(watch_lock_);
        reading_since_ = std::chrono::steady_clock::now();
    }
    ImageHeader* image = nullptr;
    HRESULT result = S_OK;
    bool timed_out = false;
    // A wait can end without an image, so the flags decide whether to wait again. A wake-up
    // without a cause just leads to another round.
    while (image == nullptr && !woken_ && !timed_out && !StopConditionMet()) {
        tvnhost::DiscardErrorInfo();
        result = generic->GetNextImage(&image);
        if (FAILED(result)) break;
        std::lock_guard<std::mutex> lock(watch_lock_);
        timed_out = timed_out_;
    }
    {
        // Ends the watcher's count, and drops a time-out reached just as an image came, which
        // would otherwise be charged to the next call.
        std::lock_guard<std::mutex> lock(watch_lock_);
        reading_since_.reset();
        timed_out_ = false;
    }
    if (FAILED(result)) {
        throw HostError(ExitCode::kFailure,
                        "reading an image failed: " + tvnhost::DescribeFailure(result));
    }
    // Looked at before the time-out, so that the cause is reported and not its consequence.
    if (queueing_failed_) {
        std::lock_guard<std::mutex> lock(result_lock_);
        throw HostError(ExitCode::kFailure, queue_failure_);
    }
    // An image that came is taken even when the time-out was reached as it came.
    if (image == nullptr && timed_out) {
        std::ostringstream seconds;
        seconds << options_.image_timeout_seconds;
        throw HostError(ExitCode::kFailure, "no image arrived for " + seconds.str() + " s");
    }
    if (woken_ || image == nullptr) return nullptr;
    if (result == S_FALSE) ++read_waits_;
    LONG filled = 0;
    loaded_->grabber().usage()->GetCurrentUsage(&filled);
    // With 8 buffers the list counts as full from 8 filled ones on. The flag describes the latest
    // image, the counter all of them.
    list_was_full_ = filled >= options_.buffers;
    if (list_was_full_) ++full_lists_;
    return image;
}

// The image pointer from Next must not be used after this. Frames are counted here, so the number
// is that of images the caller has finished with.
void CameraStream::Release() {
    loaded_->grabber().generic()->ReleaseCurrentImage();
    ++frames_;
}

void CameraStream::Wake() {
    // Set before the reader is woken, so that it finds the flag when its wait ends.
    woken_ = true;
    loaded_->grabber().generic()->WakeReader();
}

void CameraStream::Unwake() {
    // Until this is called, Next returns no image and Start gives up waiting for a start
    // condition.
    woken_ = false;
}

bool CameraStream::StopConditionMet() const {
    // The option is tested first: without a stop condition the trigger may be missing, or may have
    // fired for the start.
    return options_.stop_on && trigger_->Fired();
}

void CameraStream::Stop() {
    if (!acquiring_) return;
    // Cleared first, so a second call, such as the destructor's after an explicit Stop, returns at
    // once even if this one throws.
    acquiring_ = false;
    ITavrinGenericGrabber* generic = loaded_->grabber().generic();
    // Both threads test this flag, so it has to be set before they are woken.
    stopping_ = true;
    watch_changed_.notify_all();
    // The queueing thread may wait for a buffer that no release will free.
    while (queuer_ && !queuer_->Join(kTickMs)) generic->WakeGrabber();
    queuer_.reset();
    watcher_.reset();
    if (trigger_) trigger_->Disarm();
    tvnhost::DiscardErrorInfo();
    // The results are kept and checked at the end, so a failure to stop does not keep the images
    // and buffers from being released.
    const HRESULT stopped = generic->StopGrab();
    generic->ReleaseAllImages();
    const HRESULT freed = generic->FreeBuffers();
    {
        std::lock_guard<std::mutex> lock(result_lock_);
        // Taken only here, so while acquisition runs Stats shows the number from the previous
        // stop.
        lost_frames_ = debug_.LostFrames();
    }
    {
        std::lock_guard<std::mutex> lock(watch_lock_);
        reading_since_.reset();
        timed_out_ = false;
    }
    tvnhost::Check(stopped, "stopping acquisition");
    tvnhost::Check(freed, "freeing the buffers");
}

StreamStats CameraStream::Stats() const {
    StreamStats stats;
    stats.frames = frames_;
    stats.queue_overruns = queue_overruns_;
    stats.read_waits = read_waits_;
    stats.full_lists = full_lists_;
    stats.buffers = options_.buffers;
    tvnhost::Grabber& grabber = loaded_->grabber();
    LONG filled = 0, maximum = 0;
    grabber.usage()->GetCurrentUsage(&filled);
    grabber.usage()->GetMaximumUsage(&maximum);
    stats.buffers_filled = filled;
    stats.maximum_filled = maximum;
    stats.time_source = tvnhost::TimeSourceOfLastStart(debug_.Lines());
    // Both "system" and "system (gps.dll: ...)" mean the system clock stamped the frames, so there
    // is no plug-in to ask for a sync status.
    if (stats.time_source != "system" && !stats.time_source.starts_with("system (")) {
        LONG status = 0;
        // A failed query leaves the status unset instead of showing 0.
        if (SUCCEEDED(grabber.time_source()->QuerySyncStatus(&status))) stats.sync_status = status;
    }
    std::lock_guard<std::mutex> lock(result_lock_);
    stats.lost_frames = lost_frames_;
    return stats;
}

}  // namespace tvngst
