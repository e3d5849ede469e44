// The data stream over Aravis, against the fake GigE Vision camera: images land in the caller's
// own buffers, incomplete frames are counted as lost, and a camera that goes away mid-grab is
// given back cleanly.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fake_camera.h"
#include "platform/debug_output.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "sdk/aravis/frame_ids.h"

namespace tvn::aravis::test {
namespace {

constexpr uint32_t kWaitMs = 10000;

uint64_t StreamInfo(J_StreamHandle stream, uint32_t item) {
    uint64_t value = 0;
    uint32_t size = sizeof value;
    EXPECT_EQ(J_DataStream_GetStreamInfo(stream, item, &value, &size), J_OK);
    return value;
}

template <typename T>
T BufferInfo(J_StreamHandle stream, J_BufferHandle buffer, uint32_t item) {
    T value{};
    uint32_t size = sizeof value;  // NOLINT(bugprone-sizeof-expression)
    EXPECT_EQ(J_DataStream_GetBufferInfo(stream, buffer, item, &value, &size), J_OK);
    return value;
}

// A small image, so that frames come fast over loopback.
void SmallImage(const OpenFakeCamera& open) {
    ASSERT_EQ(J_Node_SetValueInt64(open.Node("Width"), 0, 64), J_OK);
    ASSERT_EQ(J_Node_SetValueInt64(open.Node("Height"), 0, 48), J_OK);
    ASSERT_EQ(J_Node_SetValueString(open.Node("PixelFormat"), 0, "Mono8"), J_OK);
}

// A stream with `count` announced buffers of `size` bytes, the event registered.
class Grab {
public:
    Grab(const OpenFakeCamera& open, size_t count, uint32_t size) : open_(open) {
        EXPECT_EQ(J_Camera_CreateDataStream(open.camera(), 0, &stream_), J_OK);
        memory_.assign(count, std::vector<uint8_t>(size, 0));
        for (auto& block : memory_) {
            J_BufferHandle buffer = nullptr;
            EXPECT_EQ(J_DataStream_AnnounceBuffer(stream_, block.data(), size, &block, &buffer),
                      J_OK);
            buffers_.push_back(buffer);
        }
        EXPECT_EQ(J_DataStream_RegisterEvent(stream_, J_EVENT_NEW_BUFFER, event_.native_handle(),
                                             &condition_),
                  J_OK);
    }
    ~Grab() { Close(); }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

    void Start() {
        for (const J_BufferHandle buffer : buffers_) {
            ASSERT_EQ(J_DataStream_QueueBuffer(stream_, buffer), J_OK);
        }
        ASSERT_EQ(J_DataStream_StartAcquisition(stream_, J_ACQ_START_NEXT_FRAME, 0), J_OK);
        ASSERT_EQ(J_Node_ExecuteCommand(open_.Node("AcquisitionStart")), J_OK);
    }

    // The next delivered buffer, or nullptr when none comes in time.
    J_BufferHandle Next(uint32_t wait_ms = kWaitMs) {
        if (!event_.Wait(wait_ms)) return nullptr;
        J_BufferHandle buffer = nullptr;
        uint32_t size = sizeof buffer;  // NOLINT(bugprone-sizeof-expression)
        EXPECT_EQ(J_Event_GetData(condition_, &buffer, &size), J_OK);
        return buffer;
    }

    // The grabber's stop order; every call succeeds even when the camera is gone.
    void Close() {
        if (stream_ == nullptr) return;
        J_Node_ExecuteCommand(open_.Node("AcquisitionStop"));
        J_DataStream_StopAcquisition(stream_, J_ACQ_STOP_KILL);
        EXPECT_EQ(J_DataStream_FlushQueue(stream_, J_QUEUE_INPUT_TO_OUTPUT), J_OK);
        EXPECT_EQ(J_DataStream_FlushQueue(stream_, J_QUEUE_DISCARD_OUTPUT), J_OK);
        EXPECT_EQ(J_Event_Close(condition_), J_OK);
        EXPECT_EQ(J_DataStream_UnRegisterEvent(stream_, J_EVENT_NEW_BUFFER), J_OK);
        for (const J_BufferHandle buffer : buffers_) {
            EXPECT_EQ(J_DataStream_RevokeBuffer(stream_, buffer, nullptr, nullptr), J_OK);
        }
        EXPECT_EQ(J_DataStream_Close(stream_), J_OK);
        stream_ = nullptr;
    }

    J_StreamHandle stream() const { return stream_; }
    const std::vector<J_BufferHandle>& buffers() const { return buffers_; }
    const std::vector<std::vector<uint8_t>>& memory() const { return memory_; }

private:
    const OpenFakeCamera& open_;
    J_StreamHandle stream_ = nullptr;
    std::vector<std::vector<uint8_t>> memory_;
    std::vector<J_BufferHandle> buffers_;
    platform::ManualResetEvent event_;
    J_EventHandle condition_ = nullptr;
};

TEST(AravisStream, ImagesLandInTheCallersBuffers) {
    FakeCamera fake;
    const OpenFakeCamera open;
    SmallImage(open);
    const auto payload = static_cast<uint32_t>(open.Int("PayloadSize"));
    ASSERT_EQ(payload, 64u * 48u);
    Grab grab(open, 4, payload);
    EXPECT_EQ(StreamInfo(grab.stream(), J_STREAM_INFO_PAYLOAD_SIZE), payload);
    grab.Start();
    EXPECT_EQ(StreamInfo(grab.stream(), J_STREAM_INFO_IS_GRABBING), 1u);
    uint64_t last_frame = 0;
    for (int frame = 0; frame < 20; ++frame) {
        const J_BufferHandle buffer = grab.Next();
        ASSERT_NE(buffer, nullptr) << "no frame from the fake camera";
        auto* const block =
            BufferInfo<std::vector<uint8_t>*>(grab.stream(), buffer, J_BUFFER_INFO_PRIVATE);
        // No copy: the base is the announced memory, and the image is in it.
        EXPECT_EQ(BufferInfo<void*>(grab.stream(), buffer, J_BUFFER_INFO_BASE), block->data());
        EXPECT_TRUE(std::any_of(block->begin(), block->end(), [](uint8_t b) { return b != 0; }));
        EXPECT_EQ(BufferInfo<uint32_t>(grab.stream(), buffer, J_BUFFER_INFO_WIDTH), 64u);
        EXPECT_EQ(BufferInfo<uint32_t>(grab.stream(), buffer, J_BUFFER_INFO_HEIGHT), 48u);
        EXPECT_EQ(BufferInfo<uint32_t>(grab.stream(), buffer, J_BUFFER_INFO_FILLED_SIZE), payload);
        EXPECT_EQ(BufferInfo<uint32_t>(grab.stream(), buffer, J_BUFFER_INFO_PIXEL_FORMAT),
                  static_cast<uint32_t>(ARV_PIXEL_FORMAT_MONO_8));
        const auto frame_id = BufferInfo<uint64_t>(grab.stream(), buffer, J_BUFFER_INFO_FRAME_ID);
        EXPECT_GT(frame_id, last_frame);
        last_frame = frame_id;
        // A delivered buffer cannot be queued twice, nor revoked while acquiring.
        ASSERT_EQ(J_DataStream_QueueBuffer(grab.stream(), buffer), J_OK);
        EXPECT_EQ(J_DataStream_QueueBuffer(grab.stream(), buffer), J_ERR_WRONG_STATE);
        EXPECT_EQ(J_DataStream_RevokeBuffer(grab.stream(), buffer, nullptr, nullptr),
                  J_ERR_WRONG_STATE);
    }
    EXPECT_GE(StreamInfo(grab.stream(), J_STREAM_INFO_DELIVERED), 20u);
    EXPECT_EQ(StreamInfo(grab.stream(), J_STREAM_INFO_ANNOUNCED), 4u);
    EXPECT_EQ(J_Camera_Close(open.camera()), J_ERR_WRONG_STATE);
    grab.Close();
}

// Sets an environment variable for one test.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        g_setenv(name, value, TRUE);
    }
    ~ScopedEnvironment() { g_unsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
};

TEST(AravisStream, IncompleteFramesAreLostAndTheirBuffersQueuedAgain) {
    FakeCamera fake;
    const OpenFakeCamera open;
    // Frames that must be whole within a microsecond mostly are not: a burst of packet loss.
    const ScopedEnvironment retention("TVN_ARAVIS_FRAME_RETENTION_US", "1");
    const ScopedEnvironment timeout("TVN_ARAVIS_PACKET_TIMEOUT_US", "1");
    // The full sensor: thousands of packets a frame.
    ASSERT_EQ(J_Node_SetValueInt64(open.Node("Width"), 0, open.Int("SensorWidth")), J_OK);
    ASSERT_EQ(J_Node_SetValueInt64(open.Node("Height"), 0, open.Int("SensorHeight")), J_OK);
    platform::DebugCapture capture;
    const auto logged_as_lost = [&capture] {
        const std::vector<std::string> lines = capture.Lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("counted as lost") != std::string::npos;
        });
    };
    Grab grab(open, 2, static_cast<uint32_t>(open.Int("PayloadSize")));
    grab.Start();
    // A frame can still come whole, when Aravis reads all its packets in one go from the
    // socket (it was late to the first one): it is fetched and queued again, so that frames
    // keep finding buffers.
    for (int tries = 0;
         tries < 1000 && (StreamInfo(grab.stream(), J_STREAM_INFO_LOST) < 3 || !logged_as_lost());
         ++tries) {
        if (const J_BufferHandle whole = grab.Next(10)) {
            ASSERT_EQ(J_DataStream_QueueBuffer(grab.stream(), whole), J_OK);
        }
    }
    EXPECT_GE(StreamInfo(grab.stream(), J_STREAM_INFO_LOST), 3u);
    EXPECT_TRUE(logged_as_lost());
    // With the stream stopped, both buffers are still the stream's: every incomplete frame
    // gave its buffer straight back.
    ASSERT_EQ(J_DataStream_StopAcquisition(grab.stream(), J_ACQ_STOP_KILL), J_OK);
    EXPECT_EQ(StreamInfo(grab.stream(), J_STREAM_INFO_AWAIT_FILL) +
                  StreamInfo(grab.stream(), J_STREAM_INFO_AWAIT_FETCH),
              2u);
    grab.Close();
}

TEST(AravisFrameIds, GapsAreCountedInFramesAlsoWhereTheIdsComeRoundOrComeLate) {
    struct Case {
        std::vector<uint64_t> ids;
        uint64_t missed;
    };
    const Case cases[] = {
        {{1, 2, 3}, 0},
        {{1, 5}, 3},
        {{65534, 65535, 1, 2}, 0},           // 0 is never used
        {{65534, 2}, 2},                     // 65535 and 1
        {{65400, 65400}, 0},                 // the same frame again
        {{10, 13, 11, 14}, 1},               // 11 came late: only 12 is lost
        {{10, 14, 12, 11, 13}, 0},           // all of them late
        {{65535, 2, 1, 3}, 0},               // late across the turn
        {{500, 1, 2, 3}, 0},                 // the counter started again
        {{70000, 70003, 70004}, 2},          // 64-bit IDs
        {{70000, 70003, 70001, 70004}, 1},   // a late 64-bit one
        {{65400, 65410, 1, 65409, 2}, 133},  // late by more than a hundred frames
        {{100, 40000, 40001}, 0},            // no gap is half the 16-bit range
    };
    for (const Case& c : cases) {
        FrameGaps gaps;
        for (const uint64_t id : c.ids) gaps.Add(id);
        EXPECT_EQ(gaps.missed(), c.missed) << ::testing::PrintToString(c.ids);
    }
}

TEST(AravisStream, FramesThatFindNoBufferAreLostOnceEach) {
    FakeCamera fake;
    const OpenFakeCamera open;
    SmallImage(open);
    // One buffer, held by the test for a while: the frames the camera sends meanwhile find
    // none. Each is one lost frame, however many packets it has (a small image still has a
    // leader, data packets and a trailer).
    Grab grab(open, 1, static_cast<uint32_t>(open.Int("PayloadSize")));
    grab.Start();
    J_BufferHandle held = grab.Next();
    ASSERT_NE(held, nullptr);
    uint64_t missed = 0;
    for (int tries = 0; tries < 50 && missed == 0; ++tries) {
        const auto before = BufferInfo<uint64_t>(grab.stream(), held, J_BUFFER_INFO_FRAME_ID);
        const uint64_t lost_before = StreamInfo(grab.stream(), J_STREAM_INFO_LOST);
        platform::SleepMilliseconds(100);  // frames go by; how many does not matter
        ASSERT_EQ(J_DataStream_QueueBuffer(grab.stream(), held), J_OK);
        held = grab.Next();
        ASSERT_NE(held, nullptr);
        const auto after = BufferInfo<uint64_t>(grab.stream(), held, J_BUFFER_INFO_FRAME_ID);
        const uint64_t lost = StreamInfo(grab.stream(), J_STREAM_INFO_LOST) - lost_before;
        // With one buffer no frame is filled beside another, so none comes late.
        FrameGaps gap;
        gap.Add(before);
        gap.Add(after);
        EXPECT_EQ(lost, gap.missed()) << before << " to " << after;
        missed += lost;
    }
    EXPECT_GT(missed, 0u);
    EXPECT_EQ(StreamInfo(grab.stream(), J_STREAM_INFO_STARTED),
              StreamInfo(grab.stream(), J_STREAM_INFO_DELIVERED) +
                  StreamInfo(grab.stream(), J_STREAM_INFO_LOST));
    platform::DebugCapture capture;
    ASSERT_EQ(J_DataStream_StopAcquisition(grab.stream(), J_ACQ_STOP_KILL), J_OK);
    EXPECT_TRUE(capture.Contains("TvnAravis: packets of the stream: 0 resent, 0 missing"));
    grab.Close();
}

TEST(AravisStream, ACameraThatDisappearsWhileGrabbingIsGivenBack) {
    FakeCamera fake;
    {
        const OpenFakeCamera open;
        SmallImage(open);
        Grab grab(open, 4, static_cast<uint32_t>(open.Int("PayloadSize")));
        grab.Start();
        ASSERT_NE(grab.Next(), nullptr);
        fake.Stop();
        // The stop order runs through without hanging, and the camera closes.
        grab.Close();
    }
    J_FactoryHandle factory = nullptr;
    ASSERT_EQ(J_Factory_Open("", &factory), J_OK);
    uint8_t changed = 0;
    ASSERT_EQ(J_Factory_UpdateCameraList(factory, &changed), J_OK);
    EXPECT_TRUE(FakeCameraId(factory).empty());
    EXPECT_EQ(J_Factory_Close(factory), J_OK);
}

bool AnyLineContains(const platform::DebugCapture& capture, const std::string& text) {
    const std::vector<std::string> lines = capture.Lines();
    return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

TEST(AravisStream, StopAndCloseDoNotWaitForACameraKnownToBeGone) {
    FakeCamera fake;
    OpenFakeCamera open;
    SmallImage(open);
    platform::DebugCapture capture;
    auto grab = std::make_unique<Grab>(open, 4, static_cast<uint32_t>(open.Int("PayloadSize")));
    grab->Start();
    ASSERT_NE(grab->Next(), nullptr);
    fake.Stop();
    // Aravis's heartbeat notices that the camera stopped answering.
    for (int tries = 0; tries < 6000 && !AnyLineContains(capture, "is gone (control lost)");
         ++tries) {
        platform::SleepMilliseconds(10);
    }
    ASSERT_TRUE(AnyLineContains(capture, "is gone (control lost)"));
    capture.Clear();
    // Every request of the stop order is refused without asking the camera: none waits for a
    // register time-out (Aravis's is 2.5 s, five tries of 500 ms), and the stream and the
    // device are released in the background.
    const auto started = std::chrono::steady_clock::now();
    grab.reset();
    EXPECT_EQ(open.CloseCamera(), J_OK);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(AnyLineContains(capture, "J_Node_ExecuteCommand \"AcquisitionStop\" refused"));
    EXPECT_FALSE(AnyLineContains(capture, "timeout")) << capture.Lines().front();
    EXPECT_LT(took, std::chrono::milliseconds(2500));
}

TEST(AravisStream, FlushWhileAcquiringTakesTheQueuedBuffersBack) {
    FakeCamera fake;
    const OpenFakeCamera open;
    SmallImage(open);
    Grab grab(open, 3, static_cast<uint32_t>(open.Int("PayloadSize")));
    grab.Start();
    ASSERT_EQ(J_DataStream_FlushQueue(grab.stream(), J_QUEUE_DISCARD_ALL), J_OK);
    EXPECT_EQ(StreamInfo(grab.stream(), J_STREAM_INFO_AWAIT_FILL), 0u);
    EXPECT_EQ(StreamInfo(grab.stream(), J_STREAM_INFO_AWAIT_FETCH), 0u);
    // Queued again, the buffers are filled by the stream that was begun anew.
    ASSERT_EQ(J_DataStream_FlushQueue(grab.stream(), J_QUEUE_ALL_TO_INPUT), J_OK);
    EXPECT_NE(grab.Next(), nullptr);
    grab.Close();
}

TEST(AravisStream, CallsOutOfOrderAreRefused) {
    FakeCamera fake;
    const OpenFakeCamera open;
    J_StreamHandle stream = nullptr;
    ASSERT_EQ(J_Camera_CreateDataStream(open.camera(), 0, &stream), J_OK);
    J_StreamHandle second = nullptr;
    EXPECT_EQ(J_Camera_CreateDataStream(open.camera(), 0, &second), J_ERR_WRONG_STATE);
    std::vector<uint8_t> memory(1024);
    J_BufferHandle buffer = nullptr;
    EXPECT_EQ(J_DataStream_AnnounceBuffer(stream, nullptr, 1024, nullptr, &buffer),
              J_ERR_INVALID_PARAMETER);
    ASSERT_EQ(J_DataStream_AnnounceBuffer(stream, memory.data(), 1024, nullptr, &buffer), J_OK);
    EXPECT_EQ(J_DataStream_StopAcquisition(stream, J_ACQ_STOP_DEFAULT), J_ERR_WRONG_STATE);
    EXPECT_EQ(J_DataStream_Close(stream), J_ERR_WRONG_STATE);
    EXPECT_EQ(J_DataStream_FlushQueue(stream, 99), J_ERR_INVALID_PARAMETER);
    J_BufferHandle again = nullptr;
    EXPECT_EQ(J_DataStream_AnnounceBuffer(stream, memory.data(), 1024, nullptr, &again),
              J_ERR_INVALID_PARAMETER)
        << "the same memory twice";
    ASSERT_EQ(J_DataStream_QueueBuffer(stream, buffer), J_OK);
    {
        platform::DebugCapture capture;
        ASSERT_EQ(J_DataStream_StartAcquisition(stream, J_ACQ_START_DEFAULT, 0), J_OK);
        std::vector<uint8_t> late(1024);
        EXPECT_EQ(J_DataStream_AnnounceBuffer(stream, late.data(), 1024, nullptr, &again),
                  J_ERR_WRONG_STATE);
        EXPECT_EQ(J_DataStream_RevokeBuffer(stream, buffer, nullptr, nullptr), J_ERR_WRONG_STATE);
        EXPECT_EQ(J_DataStream_Close(stream), J_ERR_WRONG_STATE);
        ASSERT_EQ(J_DataStream_StopAcquisition(stream, J_ACQ_STOP_DEFAULT), J_OK);
        for (const char* line :
             {"TvnAravis: J_DataStream_AnnounceBuffer refused: buffers are announced before "
              "acquisition starts",
              "TvnAravis: J_DataStream_RevokeBuffer refused: acquisition is still running",
              "TvnAravis: J_DataStream_Close refused: acquisition is still running"}) {
            EXPECT_TRUE(capture.Contains(line)) << line;
        }
    }
    EXPECT_EQ(J_DataStream_RevokeBuffer(stream, buffer, nullptr, nullptr), J_ERR_WRONG_STATE);
    ASSERT_EQ(J_DataStream_FlushQueue(stream, J_QUEUE_DISCARD_ALL), J_OK);
    void* data = nullptr;
    ASSERT_EQ(J_DataStream_RevokeBuffer(stream, buffer, &data, nullptr), J_OK);
    EXPECT_EQ(data, memory.data());
    EXPECT_EQ(J_DataStream_Close(stream), J_OK);
}

}  // namespace
}  // namespace tvn::aravis::test
