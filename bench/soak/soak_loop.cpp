/*
 * Runs a grabber through repeated starts and stops until the wanted number of images has been read
 * or a host call fails. During a start, a second thread queues buffers while the calling thread
 * reads, checks, sometimes stalls on and then releases each image. The two share the grabber and a
 * few atomics, and the queueing thread is joined before the grab is stopped. A failed call ends
 * the run, whereas a wrong frame, stamp or buffer total is only counted, so the result shows how
 * often it happened.
 */
#include "soak/soak_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>

#include "platform/clock.h"
#include "platform/thread.h"
#include "sdk/sim/sim_control.h"

namespace tvn::soak {
namespace {

// Copies the bytes instead of casting the pointer, as nothing here promises that the offset is
// aligned for a 64-bit read.
uint64_t FrameCounter(const ImageHeader& image) {
    uint64_t counter = 0;
    std::memcpy(&counter, image.data + sim::kFrameCounterOffset, sizeof counter);
    return counter;
}

// Tuples compare from the left, so seconds decide first: (5, 999, 0) is earlier than (6, 0, 0).
auto Stamp(const ImageHeader& image) {
    return std::make_tuple(image.seconds, image.milliseconds, image.microseconds);
}

std::string CallFailure(const char* call, HRESULT result) {
    std::ostringstream text;
    text << call << " returned 0x" << std::hex << static_cast<uint32_t>(result);
    return text.str();
}

// The host's grabbing thread of one start: queues until it is stopped.
class Grabbing {
public:
    explicit Grabbing(ITavrinGenericGrabber* grabber) : grabber_(grabber) {
        thread_ = platform::Thread::Create([this] {
            while (!stopping_.load()) {
                const HRESULT result = grabber_->QueueNextBuffer();
                // S_FALSE is tallied and the loop goes on; any other result but S_OK ends the
                // thread and stays in failed_ for the reading thread to pick up.
                if (result == S_FALSE) {
                    overruns_.fetch_add(1, std::memory_order_relaxed);
                } else if (result != S_OK) {
                    failed_ = result;
                    return;
                }
            }
        });
    }
    // Wakes the thread until it has ended: a wake-up it was not yet waiting for must not leave
    // it blocked, whatever the grabber does with such a wake-up.
    ~Grabbing() {
        // Set before the first wake-up, so that a woken thread finds it when it tests the loop
        // condition.
        stopping_ = true;
        if (!thread_) return;
        do {
            grabber_->WakeGrabber();
        } while (!thread_->Join(10));
    }
    Grabbing(const Grabbing&) = delete;
    Grabbing& operator=(const Grabbing&) = delete;

    bool started() const { return thread_ != nullptr; }
    uint64_t overruns() const { return overruns_.load(); }
    HRESULT failed() const { return failed_.load(); }

private:
    ITavrinGenericGrabber* const grabber_;
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> overruns_{0};
    std::atomic<HRESULT> failed_{S_OK};
    std::unique_ptr<platform::Thread> thread_;
};

// The reader's random stalls.
class Staller {
public:
    // One generator feeds both draws, so the same seed and options repeat the same stalls with the
    // same standard library.
    explicit Staller(const SoakOptions& options)
        : random_(options.seed),
          stall_(options.stall_probability),
          length_(0, options.longest_stall_us) {}

    bool MaybeStall() {
        // A length is drawn only for a stall; it may be 0, which still counts as one.
        if (!stall_(random_)) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(length_(random_)));
        return true;
    }

private:
    std::mt19937 random_;
    std::bernoulli_distribution stall_;
    std::uniform_int_distribution<uint32_t> length_;
};

}  // namespace

int64_t ResidentKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // For "VmRSS:    5120 kB" the label's six characters are cut off, and stoll skips the
        // blanks and stops at the unit, giving 5120.
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    }
    return 0;
}

SoakResult RunSoak(ITavrinGenericGrabber* grabber, ITavrinBufferUsageProp* usage,
                   const SoakOptions& options, std::ostream* progress, uint64_t progress_every) {
    SoakResult result;
    const int64_t started_at = platform::PerformanceCounter();
    Staller staller(options);
    // Kept across starts, so a stamp may not go back over a stop either.
    auto last_stamp = std::make_tuple(int32_t{0}, uint16_t{0}, uint16_t{0});
    int64_t resident_after_first_start = 0;
    uint64_t next_progress = progress_every;
    const auto fail = [&result](const char* call, HRESULT hr) {
        // Keeps the first failure, so that errors from the clean-up calls after it do not replace
        // it.
        if (result.failure.empty()) result.failure = CallFailure(call, hr);
    };

    if (const HRESULT hr = grabber->AllocateBuffers(options.buffers); hr != S_OK) {
        fail("AllocateBuffers", hr);
        return result;
    }
    while (result.frames_read < options.frames && result.failure.empty()) {
        if (const HRESULT hr = grabber->StartGrab(); hr != S_OK) {
            fail("StartGrab", hr);
            break;
        }
        ++result.starts;
        // Every start counts the buffers of the three lists: one lost or listed twice by an
        // earlier run shows here.
        LONG total = -1;
        // The total begins at -1, so a call that writes nothing also counts as a start with
        // missing buffers.
        usage->GetBufferTotal(&total);
        if (total != options.buffers) ++result.starts_missing_buffers;
        const uint64_t frames =
            std::min(options.frames_per_start, options.frames - result.frames_read);
        {
            // Lives only to the end of this block, whose closing joins the thread before StopGrab
            // is called.
            Grabbing grabbing(grabber);
            if (!grabbing.started()) {
                fail("starting the grabbing thread", E_FAIL);
            }
            for (uint64_t n = 1; n <= frames && grabbing.started(); ++n) {
                ImageHeader* image = nullptr;
                const HRESULT hr = grabber->GetNextImage(&image);
                if (hr == S_FALSE) ++result.read_overruns;
                // An overrun that still brought an image is checked and released like any other; a
                // null image ends the run even with S_OK.
                if ((hr != S_OK && hr != S_FALSE) || image == nullptr) {
                    fail("GetNextImage", hr);
                    break;
                }
                // The camera runs free, so no frame is lost: the nth image of a start is its
                // nth frame.
                if (FrameCounter(*image) != n) ++result.frames_out_of_order;
                if (Stamp(*image) < last_stamp) ++result.stamps_out_of_order;
                last_stamp = Stamp(*image);
                // Stalls while the image is still held, so its buffer is unavailable for that time
                // as well.
                if (staller.MaybeStall()) ++result.stalls;
                if (const HRESULT released = grabber->ReleaseCurrentImage(); released != S_OK) {
                    fail("ReleaseCurrentImage", released);
                    break;
                }
                ++result.frames_read;
            }
            // Read before the thread is woken for the stop, so what QueueNextBuffer returns to
            // that wake-up is left out.
            result.queue_overruns += grabbing.overruns();
            if (grabbing.failed() != S_OK) fail("QueueNextBuffer", grabbing.failed());
        }
        if (const HRESULT hr = grabber->StopGrab(); hr != S_OK) fail("StopGrab", hr);
        if (const HRESULT hr = grabber->ReleaseAllImages(); hr != S_OK) {
            fail("ReleaseAllImages", hr);
        }
        // Taken after one whole start and stop, so that memory first claimed there does not count
        // as growth.
        if (result.starts == 1) resident_after_first_start = ResidentKib();
        // Tested once per start, so starts longer than the step give one line each at most.
        if (progress != nullptr && result.frames_read >= next_progress) {
            next_progress += progress_every;
            *progress << result.frames_read << " frames, " << result.starts << " starts, "
                      << ResidentKib() << " KiB resident" << std::endl;
        }
    }
    if (const HRESULT hr = grabber->FreeBuffers(); hr != S_OK) fail("FreeBuffers", hr);
    result.resident_growth_kib = ResidentKib() - resident_after_first_start;
    result.seconds = static_cast<double>(platform::PerformanceCounter() - started_at) /
                     static_cast<double>(platform::PerformanceFrequency());
    return result;
}

void PrintResult(const SoakResult& result, std::ostream& out) {
    // The width applies to the label alone; 26 leaves two blanks after the longest one.
    const auto row = [&out](const char* label) -> std::ostream& {
        return out << std::left << std::setw(26) << label;
    };
    row("frames read:") << result.frames_read << '\n';
    row("starts:") << result.starts << '\n';
    row("frames out of order:") << result.frames_out_of_order << '\n';
    row("stamps out of order:") << result.stamps_out_of_order << '\n';
    row("starts short of buffers:") << result.starts_missing_buffers << '\n';
    row("reader stalls:") << result.stalls << '\n';
    row("overruns:") << result.queue_overruns << " queueing, " << result.read_overruns
                     << " reading\n";
    row("resident growth:") << result.resident_growth_kib << " KiB\n";
    row("time:") << result.seconds << " s\n";
    row("failure:") << (result.failure.empty() ? "none" : result.failure) << '\n';
}

}  // namespace tvn::soak
