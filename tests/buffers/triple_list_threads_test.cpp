// The list between three real threads: the host's grabbing thread, a stream thread that
// commits in queue order and the host's reading thread. A lost wake-up leaves a thread waiting
// for ever (the test then times out); a missing lock shows under the thread sanitizer or as a
// lost, repeated or reordered frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

#include "buffers/test_list.h"

namespace {

// Gives the other threads a chance to run; more of it makes a slow side.
void Dawdle(int turns) {
    for (int i = 0; i < turns; ++i) std::this_thread::yield();
}

// The data stream's queue: buffers in the order the host queued them.
class StreamQueue {
public:
    void Push(uint8_t* data) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            buffers_.push_back(data);
        }
        ready_.notify_one();
    }
    uint8_t* Pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !buffers_.empty(); });
        uint8_t* data = buffers_.front();
        buffers_.pop_front();
        return data;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<uint8_t*> buffers_;
};

struct Pace {
    int buffers;  // with one, every lost wake-up stops the run
    int reader_turns;
    int stream_turns;
};

class TripleListThreadsTest : public testing::TestWithParam<Pace> {};

TEST_P(TripleListThreadsTest, EveryFrameArrivesOnceAndInOrder) {
    constexpr uint32_t kFrames = 5000;
    TestList list;
    StreamQueue stream_queue;
    std::atomic<uint32_t> queued{0};
    list.on_queue = [&](CJAIImage& record) {
        ++queued;
        stream_queue.Push(record.data());
    };
    list.AllocateBuffers(GetParam().buffers);
    list.StartGrab();

    std::thread grabber([&] {
        // A call can also end without a buffer (a stale wake-up); the host then calls again.
        while (queued < kFrames) list.QueueNextBuffer();
    });
    std::thread stream([&] {
        for (uint32_t frame = 0; frame < kFrames; ++frame) {
            uint8_t* data = stream_queue.Pop();
            Dawdle(GetParam().stream_turns);
            std::memcpy(data, &frame, sizeof frame);
            ASSERT_NE(list.MoveQueuedToFront(data), nullptr) << frame;
            ASSERT_TRUE(list.CommitFilledBuffer()) << frame;
        }
    });

    std::tuple<int32_t, uint16_t, uint16_t> last_time{};
    for (uint32_t expected = 0; expected < kFrames; ++expected) {
        bool waited = false;
        ImageHeader* header = nullptr;
        while (header == nullptr) header = list.GetNextImage(waited);
        uint32_t frame = 0;
        std::memcpy(&frame, header->data, sizeof frame);
        ASSERT_EQ(frame, expected);
        const auto time =
            std::make_tuple(header->seconds, header->milliseconds, header->microseconds);
        ASSERT_LE(last_time, time) << frame;
        last_time = time;
        Dawdle(GetParam().reader_turns);
        list.ReleaseCurrentImage();
    }
    grabber.join();
    stream.join();

    list.StopGrab();
    EXPECT_EQ(list.QueuedCount(), 0u);
    EXPECT_EQ(list.FilledCount(), 0u);
    EXPECT_EQ(list.GetBufferCount(), GetParam().buffers);
    EXPECT_LE(list.GetMaximumUsage(), GetParam().buffers);
}

INSTANTIATE_TEST_SUITE_P(Paces, TripleListThreadsTest,
                         testing::Values(Pace{4, 0, 0}, Pace{4, 50, 0}, Pace{4, 0, 50},
                                         Pace{1, 0, 0}),
                         [](const testing::TestParamInfo<Pace>& pace) {
                             const std::string buffers = std::to_string(pace.param.buffers);
                             if (pace.param.reader_turns > 0) return "SlowReader" + buffers;
                             if (pace.param.stream_turns > 0) return "FastReader" + buffers;
                             return "Even" + buffers;
                         });

// Repeats `wake` until `call`, started on its own thread, has returned. The call must have
// waited and found nothing.
template <typename Call, typename Wake>
void ExpectWokenWithNothing(Call call, Wake wake) {
    std::atomic<bool> returned{false};
    bool waited = false;
    bool got_something = true;
    std::thread waiter([&] {
        got_something = call(waited);
        returned = true;
    });
    while (!returned) {
        wake();
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_TRUE(waited);
    EXPECT_FALSE(got_something);
}

// Runs `call` on its own thread after one `wake`, which comes before or while it waits as the
// threads happen to run: either way the call returns with nothing. A lost wake-up leaves the
// call waiting; the test then fails after a generous time and wakes it again to end.
template <typename Call, typename Wake>
void ExpectOneWakeEndsTheCall(Call call, Wake wake, bool wake_first) {
    std::promise<bool> result;
    std::future<bool> returned = result.get_future();
    if (wake_first) wake();
    std::thread waiter([&] {
        bool waited = false;
        result.set_value(call(waited));
    });
    if (!wake_first) wake();
    const bool ended = returned.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the wake-up was lost";
    while (returned.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) wake();
    waiter.join();
    EXPECT_FALSE(returned.get());
}

class TripleListWakingTest : public testing::TestWithParam<bool> {};

TEST_P(TripleListWakingTest, OneWakeGrabberEndsAWaitForAFreeBuffer) {
    TestList list;
    list.AllocateBuffers(1);
    list.StartGrab();
    list.QueueNextBuffer();
    ExpectOneWakeEndsTheCall([&](bool& waited) { return list.TakeFreeBuffer(waited) != nullptr; },
                             [&] { list.WakeGrabber(); }, GetParam());
    EXPECT_EQ(list.QueuedCount(), 1u);
}

TEST_P(TripleListWakingTest, OneWakeReaderEndsAWaitForAnImage) {
    TestList list;
    ExpectOneWakeEndsTheCall([&](bool& waited) { return list.GetNextImage(waited) != nullptr; },
                             [&] { list.WakeReader(); }, GetParam());
}

INSTANTIATE_TEST_SUITE_P(WakeFirstOrWhileWaiting, TripleListWakingTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& wake_first) {
                             return wake_first.param ? "WakeFirst" : "WakeWhileWaiting";
                         });

// A wake-up ends one call: the next one waits for what it waits for again.
TEST(TripleListWaking, AWakeUpEndsOneCallOnly) {
    TestList list;
    list.AllocateBuffers(1);
    list.StartGrab();
    list.QueueNextBuffer();
    list.WakeGrabber();
    list.WakeReader();
    bool waited = false;
    EXPECT_EQ(list.TakeFreeBuffer(waited), nullptr);
    EXPECT_FALSE(waited);
    EXPECT_EQ(list.GetNextImage(waited), nullptr);
    EXPECT_FALSE(waited);

    // Only the commit and the release can end these waits now.
    std::thread stream([&] {
        Dawdle(1000);
        list.CommitFilledBuffer();
    });
    EXPECT_NE(list.GetNextImage(waited), nullptr);
    stream.join();
    std::thread reader([&] {
        Dawdle(1000);
        list.ReleaseCurrentImage();
    });
    EXPECT_NE(list.TakeFreeBuffer(waited), nullptr);
    reader.join();
}

TEST(TripleListWaking, CommitWithNothingQueuedStillWakesTheReader) {
    TestList list;
    ExpectWokenWithNothing([&](bool& waited) { return list.GetNextImage(waited) != nullptr; },
                           [&] { EXPECT_FALSE(list.CommitFilledBuffer()); });
}

TEST(TripleListWaking, FifthQueueWaitsUntilTheHostReleasesAnImage) {
    TestList list;
    std::atomic<int> queued{0};
    list.on_queue = [&](CJAIImage&) { ++queued; };
    list.AllocateBuffers(4);
    list.StartGrab();
    for (int i = 0; i < 4; ++i) ASSERT_FALSE(list.QueueNextBuffer());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(list.CommitFilledBuffer());
    bool waited = false;
    ASSERT_NE(list.GetNextImage(waited), nullptr);

    // Whether the grabbing thread is already waiting when the release comes cannot be forced
    // from outside, so the release comes later in each attempt until a call has waited.
    bool seen_waiting = false;
    for (int attempt = 1; attempt <= 100 && !seen_waiting; ++attempt) {
        std::atomic<bool> started{false};
        std::atomic<bool> released{false};
        bool returned_after_release = false;
        const int queued_before = queued;
        std::thread grabber([&] {
            started = true;
            seen_waiting = list.QueueNextBuffer();
            returned_after_release = released;
        });
        while (!started) std::this_thread::yield();
        Dawdle(attempt * 1000);
        released = true;
        list.ReleaseCurrentImage();
        grabber.join();
        ASSERT_TRUE(returned_after_release);
        ASSERT_EQ(queued, queued_before + 1);

        ASSERT_TRUE(list.CommitFilledBuffer());
        ASSERT_NE(list.GetNextImage(waited), nullptr);
    }
    EXPECT_TRUE(seen_waiting);
}

}  // namespace
