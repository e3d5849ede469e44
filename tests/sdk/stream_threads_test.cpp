// The host's grabbing thread, a stream thread and an input-monitoring thread using the
// simulated camera at once, as the grabber does.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "sdk_test_support.h"

namespace tvn::sim::test {
namespace {

TEST(SdkStreamThreads, HostStreamAndMonitorThreadsSeeEveryFrameOnceInOrder) {
    ScopedWorld world;
    Factory factory;
    Camera camera(factory, kDefaultCameraA);
    ASSERT_EQ(camera.SetInt("Width", 320), J_OK);
    ASSERT_EQ(camera.SetInt("Height", 240), J_OK);
    Control::FreeRun(true);
    Control::MinimalFill(true);
    constexpr int kBuffers = 8;
    constexpr uint64_t kFrames = 3000;
    Grab grab(camera, kBuffers, 320 * 240 + 512);

    // Buffers handed back by the stream thread, for the host thread to queue again, and the
    // order in which the host queued them.
    std::mutex mutex;
    std::condition_variable returned;
    std::deque<int> free_buffers;
    std::vector<int> queue_order;
    std::atomic<bool> done{false};
    std::string failure;  // the first fault a thread saw; written under the mutex

    const auto fail = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        if (failure.empty()) failure = what;
        done = true;
        returned.notify_all();
    };

    const auto host = platform::Thread::Create([&] {
        for (int i = 0; i < kBuffers; ++i) {
            {
                std::lock_guard lock(mutex);
                queue_order.push_back(i);
            }
            if (grab.Queue(i) != J_OK) fail("first queueing refused");
        }
        while (true) {
            int buffer = 0;
            {
                std::unique_lock lock(mutex);
                returned.wait(lock, [&] { return done || !free_buffers.empty(); });
                if (done) return;
                buffer = free_buffers.front();
                free_buffers.pop_front();
                queue_order.push_back(buffer);
            }
            if (grab.Queue(buffer) != J_OK) fail("requeueing refused");
            if (grab.StreamInfo(J_STREAM_INFO_LOST) != 0) fail("a frame was lost in free run");
        }
    });

    const auto stream = platform::Thread::Create([&] {
        for (uint64_t frame = 1; frame <= kFrames && !done; ++frame) {
            const int buffer = grab.Fetch();
            if (buffer < 0) return fail("no buffer delivered for frame " + std::to_string(frame));
            if (grab.CounterIn(buffer) != frame) return fail("counter out of order");
            std::lock_guard lock(mutex);
            if (queue_order[frame - 1] != buffer) return fail("buffer out of queueing order");
            free_buffers.push_back(buffer);
            returned.notify_all();
        }
        std::lock_guard lock(mutex);
        done = true;
        returned.notify_all();
    });

    // The input-monitoring thread polls the line status nodes as the I/O module does, while
    // the test drives one of them.
    const auto monitor = platform::Thread::Create([&] {
        while (!done) {
            for (const char* name : {"Line0Status", "Line1Status"}) {
                J_NodeHandle node = nullptr;
                char text[50] = {};
                uint32_t size = sizeof text;
                if (J_Camera_GetNodeByName(camera.get(), name, &node) != J_OK ||
                    J_Node_GetValueString(node, 0, text, &size) != J_OK ||
                    (std::string(text) != "0" && std::string(text) != "1")) {
                    fail(std::string("line status unreadable: ") + name);
                }
            }
        }
    });
    ASSERT_TRUE(host && stream && monitor);

    grab.Start(kFrames);
    for (int toggle = 0; !done; ++toggle)
        Control::SetLine(kDefaultCameraA, "Line0Status", toggle % 2);
    ASSERT_TRUE(stream->Join(platform::kInfinite));
    ASSERT_TRUE(host->Join(platform::kInfinite));
    ASSERT_TRUE(monitor->Join(platform::kInfinite));

    EXPECT_EQ(failure, "");
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_DELIVERED), kFrames);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_LOST), 0u);
}

}  // namespace
}  // namespace tvn::sim::test
