#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "module_test_fixture.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace tvn::module_test {
namespace {

using host_support::TakeErrorInfo;

// How the host's two threads and the camera are paced against each other.
struct Pace {
    const char* name;
    bool free_run;  // the camera fills each buffer as soon as it is queued
    int frames;     // images the reader takes
    SHORT buffers;
    int64_t queue_work_us;  // the grabbing thread's work per queued buffer
    int64_t read_work_us;   // the reading thread's work per image
};

// Keeps the calling thread busy, standing for the host's own work per frame.
void Work(int64_t microseconds) {
    if (microseconds <= 0) return;
    const int64_t end =
        platform::PerformanceCounter() + microseconds * platform::PerformanceFrequency() / 1000000;
    while (platform::PerformanceCounter() < end) {
    }
}

uint64_t FrameCounter(const ImageHeader& image) {
    uint64_t counter = 0;
    std::memcpy(&counter, image.data + sim::kFrameCounterOffset, sizeof(counter));
    return counter;
}

auto Stamp(const ImageHeader& image) {
    return std::make_tuple(image.seconds, image.milliseconds, image.microseconds);
}

// The host's grabbing thread, queueing until it is told to stop.
class Grabbing {
public:
    Grabbing(ITavrinGenericGrabber* grabber, int64_t work_us)
        : grabber_(grabber), work_us_(work_us) {}
    ~Grabbing() { Stop(); }
    Grabbing(const Grabbing&) = delete;
    Grabbing& operator=(const Grabbing&) = delete;

    bool Start() {
        thread_ = platform::Thread::Create([this] { Run(); });
        return thread_ != nullptr;
    }
    // A wake that comes before the thread waits is lost to its reset: wake until it ends.
    void Stop() {
        stopping_ = true;
        if (!thread_) return;
        do {
            grabber_->WakeGrabber();
        } while (!thread_->Join(10));
        thread_.reset();
    }

    // Read after Stop.
    int overruns = 0;
    int overruns_without_text = 0;
    int failures = 0;

private:
    void Run() {
        while (!stopping_.load()) {
            const HRESULT result = grabber_->QueueNextBuffer();
            if (result == S_FALSE) {
                ++overruns;
                const auto error = TakeErrorInfo();
                if (!error || error->description != u"overrun") ++overruns_without_text;
            } else if (result != S_OK) {
                ++failures;
            }
            Work(work_us_);
        }
    }

    ITavrinGenericGrabber* const grabber_;
    const int64_t work_us_;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<platform::Thread> thread_;
};

class GrabLoopTest : public ModuleTest, public ::testing::WithParamInterface<Pace> {};

// The host's whole grab loop: load, allocate, start, a grabbing thread queueing and a reading
// thread reading and releasing, wake, stop, free.
TEST_P(GrabLoopTest, EveryImageOnceInOrderWithOrderedStamps) {
    const Pace& pace = GetParam();
    ASSERT_EQ(sim::Control::FreeRun(pace.free_run), J_OK);
    ASSERT_EQ(sim::Control::MinimalFill(true), J_OK);
    auto host = NewLoadedGrabber();
    ASSERT_TRUE(host.grabber);
    ITavrinGenericGrabber* const grabber = host.grabber.Get();
    ASSERT_EQ(grabber->AllocateBuffers(pace.buffers), S_OK);
    ASSERT_EQ(grabber->StartGrab(), S_OK);

    Grabbing grabbing(grabber, pace.queue_work_us);
    ASSERT_TRUE(grabbing.Start());

    std::vector<uint64_t> counters;
    counters.reserve(static_cast<size_t>(pace.frames));
    int read_overruns_without_text = 0;
    int unordered_stamps = 0;
    auto previous = std::make_tuple(int32_t{0}, uint16_t{0}, uint16_t{0});
    while (static_cast<int>(counters.size()) < pace.frames) {
        ImageHeader* image = nullptr;
        const HRESULT result = grabber->GetNextImage(&image);
        ASSERT_TRUE(result == S_OK || result == S_FALSE) << result;
        if (result == S_FALSE) {
            const auto error = TakeErrorInfo();
            if (!error || error->description != u"overrun") ++read_overruns_without_text;
        }
        ASSERT_NE(image, nullptr);  // nobody wakes the reader, so it always gets an image
        counters.push_back(FrameCounter(*image));
        if (Stamp(*image) < previous) ++unordered_stamps;
        previous = Stamp(*image);
        Work(pace.read_work_us);
        ASSERT_EQ(grabber->ReleaseCurrentImage(), S_OK);
    }

    grabbing.Stop();
    ASSERT_EQ(grabber->StopGrab(), S_OK);
    ASSERT_EQ(grabber->ReleaseAllImages(), S_OK);
    SHORT count = 0;
    ASSERT_EQ(grabber->GetBufferCount(&count), S_OK);
    EXPECT_EQ(count, pace.buffers);
    ASSERT_EQ(grabber->FreeBuffers(), S_OK);
    ASSERT_EQ(grabber->GetBufferCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(grabbing.failures, 0);
    EXPECT_EQ(grabbing.overruns_without_text, 0);
    EXPECT_EQ(read_overruns_without_text, 0);
    EXPECT_EQ(unordered_stamps, 0);
    ASSERT_EQ(counters.size(), static_cast<size_t>(pace.frames));
    for (size_t i = 0; i < counters.size(); ++i) {
        if (pace.free_run) {
            // No frame is lost: every image arrives exactly once, in the camera's order.
            ASSERT_EQ(counters[i], i + 1) << "image " << i;
        } else if (i > 0) {
            // Frames the camera made while no buffer was queued are lost, never repeated.
            ASSERT_GT(counters[i], counters[i - 1]) << "image " << i;
        }
    }
    RecordProperty("queue_overruns", grabbing.overruns);
}

INSTANTIATE_TEST_SUITE_P(
    Paces, GrabLoopTest,
    ::testing::Values(Pace{"ReaderSlowerThanCamera", true, 3000, 8, 0, 40},
                      Pace{"ReaderFasterThanCamera", true, 3000, 8, 40, 0},
                      Pace{"ReaderAsFastAsItCan", true, 5000, 4, 0, 0},
                      Pace{"FramesLostWhileTheReaderLags", false, 12, 2, 0, 100000}),
    [](const ::testing::TestParamInfo<Pace>& param) { return std::string(param.param.name); });

// Runs `call` on a thread of its own and expects it to return without further help; a call
// that keeps waiting fails the test after a generous time and is then woken until it ends.
template <typename Call>
void ExpectReturnsUnaided(Call call, ITavrinGenericGrabber* grabber) {
    std::atomic<bool> returned{false};
    auto thread = platform::Thread::Create([&] {
        call();
        returned = true;
    });
    ASSERT_TRUE(thread);
    EXPECT_TRUE(thread->Join(30000)) << "the call kept waiting";
    while (!returned.load()) {
        grabber->WakeGrabber();
        grabber->WakeReader();
        thread->Join(10);
    }
    thread->Join(platform::kInfinite);
}

// The host's stop order (WakeGrabber, WakeReader, StopGrab) mostly finds neither thread
// waiting, and a host may wake before its first grab. Those wake-ups end no call of a later
// grab: every buffer is queued, and the first read waits for the camera's image.
TEST_F(ModuleTest, NoWakeUpOfTheStopOrderReachesTheNextGrab) {
    ASSERT_EQ(sim::Control::Pause(), J_OK);  // a frame only when the test steps one
    ASSERT_EQ(sim::Control::FreeRun(true), J_OK);
    auto host = NewLoadedGrabber();
    ASSERT_TRUE(host.grabber);
    ITavrinGenericGrabber* const grabber = host.grabber.Get();
    constexpr SHORT kBuffers = 2;
    ASSERT_EQ(grabber->AllocateBuffers(kBuffers), S_OK);
    ASSERT_EQ(grabber->WakeGrabber(), S_OK);
    ASSERT_EQ(grabber->WakeReader(), S_OK);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(grabber->StartGrab(), S_OK);
        for (SHORT i = 0; i < kBuffers; ++i) ASSERT_EQ(grabber->QueueNextBuffer(), S_OK);
        SHORT unqueued = -1;
        ASSERT_EQ(grabber->GetBufferCount(&unqueued), S_OK);
        EXPECT_EQ(unqueued, 0);

        // The reader's call starts before the frame is made, so it finds nothing filled.
        std::atomic<bool> reading{false};
        HRESULT result = E_FAIL;
        ImageHeader* image = nullptr;
        auto reader = platform::Thread::Create([&] {
            reading = true;
            result = grabber->GetNextImage(&image);
            TakeErrorInfo();
        });
        ASSERT_TRUE(reader);
        while (!reading.load()) std::this_thread::yield();
        ASSERT_EQ(sim::Control::Step(1), J_OK);
        ASSERT_TRUE(reader->Join(platform::kInfinite));
        EXPECT_TRUE(result == S_OK || result == S_FALSE) << result;
        ASSERT_NE(image, nullptr) << "a wake-up of the last grab ended the read";
        ASSERT_EQ(grabber->ReleaseCurrentImage(), S_OK);

        ASSERT_EQ(grabber->WakeGrabber(), S_OK);
        ASSERT_EQ(grabber->WakeReader(), S_OK);
        ASSERT_EQ(grabber->StopGrab(), S_OK);
    }
}

// A thread that looked at its stop flag just before the host set it makes its call after the
// host's wake-up, perhaps after StopGrab: the wake-up still ends that call.
TEST_F(ModuleTest, AWakeUpBeforeTheCallEndsThatCall) {
    ASSERT_EQ(sim::Control::Pause(), J_OK);  // nothing is filled
    auto host = NewLoadedGrabber();
    ASSERT_TRUE(host.grabber);
    ITavrinGenericGrabber* const grabber = host.grabber.Get();
    ASSERT_EQ(grabber->AllocateBuffers(1), S_OK);
    ASSERT_EQ(grabber->StartGrab(), S_OK);
    ASSERT_EQ(grabber->QueueNextBuffer(), S_OK);  // no buffer is free from now on

    ASSERT_EQ(grabber->WakeGrabber(), S_OK);
    ExpectReturnsUnaided([&] { EXPECT_EQ(grabber->QueueNextBuffer(), S_OK); }, grabber);
    ASSERT_EQ(grabber->WakeReader(), S_OK);
    ExpectReturnsUnaided(
        [&] {
            ImageHeader stale{};
            ImageHeader* image = &stale;
            EXPECT_EQ(grabber->GetNextImage(&image), S_FALSE);
            EXPECT_EQ(image, nullptr);
            const auto error = TakeErrorInfo();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->description, u"overrun");
        },
        grabber);

    // After the stop the queued buffer is filled, and still none is free.
    ASSERT_EQ(grabber->WakeGrabber(), S_OK);
    ASSERT_EQ(grabber->WakeReader(), S_OK);
    ASSERT_EQ(grabber->StopGrab(), S_OK);
    ExpectReturnsUnaided([&] { EXPECT_EQ(grabber->QueueNextBuffer(), S_OK); }, grabber);
    SHORT buffers = 0;
    ASSERT_EQ(grabber->GetBufferCount(&buffers), S_OK);
    EXPECT_EQ(buffers, 1);
}

}  // namespace
}  // namespace tvn::module_test
