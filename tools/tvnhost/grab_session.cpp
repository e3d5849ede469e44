#include "grab_session.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

#include "fixed_text.h"
#include "host_error.h"
#include "hresult_text.h"
#include "interrupt.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace tvnhost {
namespace {

constexpr uint32_t kTickMs = 100;
// After a stop is asked for, the images of the buffers still queued may take this long.
constexpr int64_t kDrainNs = 3'000'000'000;

int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs `undo` when it goes, unless dismissed: acquisition and buffers are given back on every
// way out of a grab.
template <typename Undo>
class Undoer {
public:
    explicit Undoer(Undo undo) : undo_(std::move(undo)) {}
    ~Undoer() {
        if (armed_) undo_();
    }
    Undoer(const Undoer&) = delete;
    Undoer& operator=(const Undoer&) = delete;
    void Dismiss() { armed_ = false; }

private:
    Undo undo_;
    bool armed_ = true;
};

}  // namespace

GrabSession::GrabSession(Grabber& grabber, int buffers, const GrabLimits& limits, FrameStore* store,
                         ModuleDebugOutput& debug, ProgressDisplay& progress)
    : grabber_(grabber),
      buffers_(buffers),
      limits_(limits),
      store_(store),
      debug_(debug),
      progress_(progress),
      // Saturated: a time-out of years must not overflow the clock's count.
      image_timeout_ns_(limits.image_timeout_seconds >= 9e9
                            ? std::numeric_limits<int64_t>::max()
                            : static_cast<int64_t>(limits.image_timeout_seconds * 1e9)) {}

bool GrabSession::ImageTimedOut(int64_t now) {
    if (now - ready_ns_ <= image_timeout_ns_) return false;
    Fail(ExitCode::kFailure,
         "no image arrived for " + Shortest(limits_.image_timeout_seconds) + " s");
    return true;
}

void GrabSession::Fail(ExitCode code, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(failure_lock_);
        if (!failure_code_) {
            failure_code_ = code;
            failure_ = message;
        }
    }
    abort_ = true;
}

void GrabSession::QueueBuffers() {
    ITavrinGenericGrabber* generic = grabber_.generic();
    while (!abort_ && !stop_ && (!limits_.frames || queued_ < *limits_.frames)) {
        DiscardErrorInfo();
        const HRESULT result = generic->QueueNextBuffer();
        if (abort_) break;  // a wake-up ends the wait without queueing
        if (FAILED(result)) {
            Fail(ExitCode::kFailure, "queueing a buffer failed: " + DescribeFailure(result));
            break;
        }
        if (result == S_FALSE) ++queue_overruns_;  // "overrun": every buffer was filled or queued
        ++queued_;
    }
    queueing_done_ = true;
}

void GrabSession::ReadImages() {
    ITavrinGenericGrabber* generic = grabber_.generic();
    while (!abort_) {
        if (queueing_done_ && read_ == queued_) break;  // every queued buffer came back
        ImageHeader* image = nullptr;
        DiscardErrorInfo();
        const HRESULT result = generic->GetNextImage(&image);
        const int64_t now = SteadyNow();
        if (FAILED(result)) {
            Fail(ExitCode::kFailure, "reading an image failed: " + DescribeFailure(result));
            break;
        }
        if (result == S_FALSE) DiscardErrorInfo();  // "overrun": it had to wait
        // Only this thread judges the time-out, by when its wait ended, so that an image that
        // comes in time never counts as late. One that comes late stays unread.
        if (abort_ || ImageTimedOut(now) || image == nullptr) continue;  // woken
        if (result == S_FALSE) ++read_waits_;
        if (read_ == 0) first_image_ns_ = now;
        last_image_ns_ = now;

        bool saved = true;
        if (store_ != nullptr && FallingBehind()) {
            saved = false;
        } else if (store_ != nullptr) {
            try {
                store_->Write(read_, *image);
            } catch (const HostError& error) {
                Fail(error.code(), error.what());
                saved = false;
            }
        }
        const int64_t stamp =
            TimeStampMicroseconds(image->seconds, image->milliseconds, image->microseconds);
        missing_by_stamps_ = gaps_.Add(stamp);  // a dropped image came all the same
        if (saved) {
            statistics_.Add(stamp);
            frame_numbers_.push_back(read_);
        } else {
            ++dropped_;
        }
        const HRESULT released = generic->ReleaseCurrentImage();
        ready_ns_ = SteadyNow();
        ++read_;
        if (FAILED(released)) {
            Fail(ExitCode::kFailure, "releasing an image failed: " + DescribeFailure(released));
        }
    }
}

bool GrabSession::FallingBehind() const {
    if (!limits_.drop_late) return false;
    // The filled list as the camera's last frame left it, the image being read among them.
    LONG filled = 0;
    grabber_.usage()->GetCurrentUsage(&filled);
    return filled > std::max(buffers_ / 2, 1);
}

GrabProgress GrabSession::Progress() const {
    return GrabProgress{read_, queue_overruns_, read_waits_, dropped_, missing_by_stamps_};
}

std::string GrabSession::ProgressLine(double elapsed) const {
    const uint64_t read = read_;
    std::string line = "grab: " + std::to_string(read);
    if (limits_.frames) line += "/" + std::to_string(*limits_.frames);
    line += " frames";
    const int64_t first = first_image_ns_, last = last_image_ns_;
    if (read >= 2 && last > first) {
        line += ", " +
                Fixed(static_cast<double>(read - 1) * 1e9 / static_cast<double>(last - first), 1) +
                " fps";
    }
    line += ", " + Fixed(elapsed, 1) + " s";
    if (limits_.seconds) line += "/" + Fixed(*limits_.seconds, 1) + " s";
    LONG filled = 0;
    grabber_.usage()->GetCurrentUsage(&filled);
    line += ", " + std::to_string(filled) + " of " + std::to_string(buffers_) + " buffers filled";
    if (stop_) line += " (stopping)";
    return line;
}

void GrabSession::StartThreads() {
    const auto guarded = [this](void (GrabSession::*body)()) {
        try {
            (this->*body)();
        } catch (const char* text) {
            Fail(ExitCode::kFailure, std::string("the grabber failed: ") + (text ? text : ""));
        } catch (const std::exception& error) {
            Fail(ExitCode::kFailure, error.what());
        }
    };
    reader_ = tvn::platform::Thread::Create([this, guarded] {
        guarded(&GrabSession::ReadImages);
        reading_ended_.Set();
    });
    if (reader_) {
        queuer_ = tvn::platform::Thread::Create([guarded] { guarded(&GrabSession::QueueBuffers); });
    }
    if (!reader_ || !queuer_) {
        Fail(ExitCode::kFailure, "cannot start the grabbing threads");
        queueing_done_ = true;
        if (!reader_) reading_ended_.Set();
    }
}

uint32_t GrabSession::TickMs(int64_t now) const {
    // Woken at the reading thread's deadline, so that a short time-out ends the grab on time.
    const int64_t waited = std::max<int64_t>(now - ready_ns_, 0);
    const int64_t to_deadline_ms = (image_timeout_ns_ - waited) / 1'000'000 + 1;
    return static_cast<uint32_t>(std::clamp<int64_t>(to_deadline_ms, 1, kTickMs));
}

void GrabSession::Supervise(int64_t start) {
    ITavrinGenericGrabber* generic = grabber_.generic();
    int64_t stop_asked = 0;
    while (!reading_ended_.Wait(TickMs(SteadyNow()))) {
        const int64_t now = SteadyNow();
        const double elapsed = static_cast<double>(now - start) / 1e9;
        if (!stop_) {
            if (InterruptCount() > 0) {
                stop_reason_ = GrabResult::Stop::kInterrupt;
            } else if (limits_.seconds && elapsed >= *limits_.seconds) {
                stop_reason_ = GrabResult::Stop::kDuration;
            } else if (limits_.stop_signal && limits_.stop_signal()) {
                stop_reason_ = GrabResult::Stop::kSignal;
            }
            if (stop_reason_ != GrabResult::Stop::kFrames) {
                stop_ = true;
                stop_asked = now;
            }
        }
        if (limits_.stop_signal_failure) {
            if (const std::string reason = limits_.stop_signal_failure(); !reason.empty()) {
                Fail(ExitCode::kFailure, reason);
            }
        }
        if (InterruptCount() > 1) abort_ = true;
        if (stop_ && now - stop_asked > kDrainNs) abort_ = true;  // the rest stays unread
        // A wake-up ends one wait of the thread, which may wait again before it sees the stop:
        // it is repeated on every tick until the thread has left.
        if (abort_) {
            generic->WakeGrabber();
            generic->WakeReader();
        } else if (queueing_done_ || now - ready_ns_ > image_timeout_ns_) {
            // It may wait for an image that no queued buffer will bring, or past its time-out.
            generic->WakeReader();
        }
        progress_.Update(ProgressLine(elapsed));
        debug_.Relay(&progress_);
    }
    // The grabbing thread may still wait for a buffer that no release will free.
    while (queuer_ && !queuer_->Join(kTickMs)) {
        abort_ = true;
        generic->WakeGrabber();
    }
    queuer_.reset();
    reader_.reset();
}

void GrabSession::GiveBack(GrabResult& result) {
    ITavrinGenericGrabber* generic = grabber_.generic();
    DiscardErrorInfo();
    // The most images waiting at once, before the stop adds the buffers it flushes.
    LONG maximum = 0;
    grabber_.usage()->GetMaximumUsage(&maximum);
    result.maximum_usage = maximum;
    std::unique_lock<std::mutex> stopping;
    if (limits_.one_at_a_time != nullptr) {
        stopping = std::unique_lock<std::mutex>(*limits_.one_at_a_time);
    }
    const HRESULT stopped = generic->StopGrab();
    if (FAILED(stopped)) {
        Fail(ExitCode::kFailure, "stopping acquisition failed: " + DescribeFailure(stopped));
    }
    result.lost_frames = debug_.LostFrames();
    result.packets = debug_.AravisPackets();
    if (stopping) stopping.unlock();
    // Left in the filled list: images not read and buffers the camera did not fill.
    LONG left = 0;
    grabber_.usage()->GetCurrentUsage(&left);
    result.left_at_stop = left;
    generic->ReleaseAllImages();
    DiscardErrorInfo();
    const HRESULT freed = generic->FreeBuffers();
    if (FAILED(freed)) {
        Fail(ExitCode::kFailure, "freeing the buffers failed: " + DescribeFailure(freed));
    }
    debug_.Relay();
    if (store_ != nullptr) {
        try {
            store_->Close();
        } catch (const HostError& error) {
            Fail(error.code(), error.what());
        }
    }
}

GrabResult GrabSession::Run() {
    GrabResult result;
    ITavrinGenericGrabber* generic = grabber_.generic();
    result.format = grabber_.ReadImageFormat();
    result.buffers = buffers_;

    {
        std::unique_lock<std::mutex> allocating;
        if (limits_.one_at_a_time != nullptr) {
            allocating = std::unique_lock<std::mutex>(*limits_.one_at_a_time);
        }
        CheckedCall("allocating the buffers",
                    [&] { return generic->AllocateBuffers(static_cast<SHORT>(buffers_)); });
    }
    Undoer free_buffers([generic] { generic->FreeBuffers(); });
    CheckedCall("starting acquisition", [&] { return generic->StartGrab(); });
    Undoer stop_grab([generic] { generic->StopGrab(); });

    const bool go = !limits_.started || limits_.started();
    const int64_t start = SteadyNow();
    last_image_ns_ = start;
    ready_ns_ = start;
    if (go) {
        StartThreads();
        Supervise(start);
    } else {
        stop_reason_ = GrabResult::Stop::kSignal;
    }
    const int64_t end = SteadyNow();
    progress_.Update(ProgressLine(static_cast<double>(end - start) / 1e9));
    progress_.Finish();

    stop_grab.Dismiss();
    free_buffers.Dismiss();
    GiveBack(result);

    result.statistics = std::move(statistics_);
    result.frame_numbers = std::move(frame_numbers_);
    result.queue_overruns = queue_overruns_;
    result.read_waits = read_waits_;
    result.dropped = dropped_;
    result.wall_seconds = static_cast<double>(end - start) / 1e9;
    std::lock_guard<std::mutex> lock(failure_lock_);
    result.stop = failure_code_ ? GrabResult::Stop::kFailure : stop_reason_;
    result.failure_code = failure_code_;
    result.failure = failure_;
    return result;
}

}  // namespace tvnhost
