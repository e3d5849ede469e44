// The data stream and event functions of the camera SDK contract.

#include <functional>

#include "platform/debug_output.h"
#include "sdk_test_support.h"

namespace tvn::sim::test {
namespace {

constexpr uint32_t kImageBytes = 640 * 480;  // Mono8
// 307200 + 8 = 307208 bytes, which takes 601 blocks of 512 and so comes to 307712.
constexpr uint32_t kBufferBytes = 307712;    // the image plus 8, rounded up to 512

class SdkStream : public ::testing::Test {
protected:
    // The size is set before a test creates its stream, so that each Mono8 image has exactly
    // kImageBytes. EXPECT is used because ASSERT cannot return from a constructor.
    SdkStream() {
        EXPECT_EQ(camera_.SetInt("Width", 640), J_OK);
        EXPECT_EQ(camera_.SetInt("Height", 480), J_OK);
        // Frames come only when the test lets them: as soon as a buffer is queued, one per step.
        Control::FreeRun(true);
        Control::Pause();
    }

    // The order of these members is the order of construction: the world first, then the factory,
    // then the camera opened through it. They are destroyed the other way round.
    ScopedWorld world_;
    Factory factory_;
    Camera camera_{factory_, kDefaultCameraA};
};

TEST_F(SdkStream, EveryQueuedBufferComesBackOnceInQueueOrderWithItsCounter) {
    Grab grab(camera_, 8, kBufferBytes);
    grab.Start();
    const int first_order[] = {0, 1, 2, 3, 4, 5, 6, 7};
    // A shuffled order, so that a camera filling buffers by index and not by queueing order would
    // fail in the second round.
    const int second_order[] = {5, 2, 7, 0, 1, 6, 3, 4};
    // Runs on through both rounds, from 1 to 16, because the acquisition is not restarted between
    // them.
    uint64_t counter = 0;
    // In the braces both arrays become plain pointers and lose their length, which is why the
    // loops below name 8 themselves.
    for (const auto& order : {first_order, second_order}) {
        for (int i = 0; i < 8; ++i) ASSERT_EQ(grab.Queue(order[i]), J_OK);
        EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_AWAIT_FILL), 8u);
        // One step for each queued buffer, so the round ends with the input queue empty and no
        // frame lost.
        ASSERT_EQ(Control::Step(8), J_OK);
        for (int i = 0; i < 8; ++i) {
            const int buffer = grab.Fetch();
            ASSERT_EQ(buffer, order[i]) << "delivery " << i;
            ++counter;
            EXPECT_EQ(grab.CounterIn(buffer), counter);
            EXPECT_EQ(grab.FrameId(buffer), counter);
            // The base address must be the memory the buffer was announced with, so the user can
            // go from a handle to the image without a table.
            EXPECT_EQ(grab.BufferInfo<void*>(buffer, J_BUFFER_INFO_BASE),
                      static_cast<const void*>(grab.data(buffer)));
            EXPECT_EQ(grab.BufferInfo<uint32_t>(buffer, J_BUFFER_INFO_FILLED_SIZE), kImageBytes);
            EXPECT_TRUE(grab.GuardIntact(buffer));
        }
    }
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_DELIVERED), 16u);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_LOST), 0u);
}

TEST_F(SdkStream, ABufferQueuedTwiceIsRefusedAndDeliveredOnce) {
    Grab grab(camera_, 2, kBufferBytes);
    grab.Start();
    ASSERT_EQ(grab.Queue(0), J_OK);
    EXPECT_EQ(grab.Queue(0), J_ERR_WRONG_STATE);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_AWAIT_FILL), 1u);
    // One frame more is allowed than there are buffers. Had the refused second queueing left an
    // entry, buffer 0 would be delivered twice.
    ASSERT_EQ(Control::Step(2), J_OK);
    ASSERT_TRUE(grab.event().Wait(Grab::kPatience));
    // Delivered but not yet fetched: still not queueable.
    EXPECT_EQ(grab.Queue(0), J_ERR_WRONG_STATE);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_AWAIT_FILL), 0u);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_AWAIT_FETCH), 1u);
    ASSERT_EQ(grab.Fetch(), 0);
    // The fetch has given the buffer back to the user, and from then on it can be queued again.
    EXPECT_EQ(grab.Queue(0), J_OK);
    EXPECT_EQ(J_DataStream_QueueBuffer(grab.stream(), BogusBuffer()), J_ERR_INVALID_HANDLE);
}

TEST_F(SdkStream, NewBufferEventIsSetWhileDeliveredBuffersWait) {
    Grab grab(camera_, 3, kBufferBytes);
    grab.Start();
    EXPECT_FALSE(grab.event().Wait(0));
    J_BufferHandle handle = nullptr;
    uint32_t size = sizeof(void*);  // a buffer handle is pointer-sized
    // Nothing has been delivered, so the call ends with a timeout rather than a handle.
    EXPECT_EQ(J_Event_GetData(grab.condition(), &handle, &size), J_ERR_TIMEOUT);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(grab.Queue(i), J_OK);
    ASSERT_EQ(Control::Step(2), J_OK);
    // Waits for both deliveries, since the event is already set after the first one. The checks
    // below depend on a second buffer that still waits after the first fetch.
    ASSERT_TRUE(Eventually([&] { return grab.StreamInfo(J_STREAM_INFO_AWAIT_FETCH) == 2; }));
    size = 1;
    // A refusal for size takes no buffer from the queue: the next fetch still returns buffer 0.
    EXPECT_EQ(J_Event_GetData(grab.condition(), &handle, &size), J_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, sizeof(void*)) << "a buffer handle is pointer-sized";
    ASSERT_EQ(grab.Fetch(), 0);
    EXPECT_TRUE(grab.event().Wait(0)) << "one buffer still waits";
    ASSERT_EQ(grab.Fetch(), 1);
    EXPECT_FALSE(grab.event().Wait(0)) << "none waits";
}

TEST_F(SdkStream, SwapDeliversTheNextTwoOutOfQueueOrder) {
    Grab grab(camera_, 3, kBufferBytes);
    grab.Start();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(grab.Queue(i), J_OK);
    // Requested before the step, so that the swap is in place when the first frame is sent.
    ASSERT_EQ(Control::SwapNextTwo(), J_OK);
    ASSERT_EQ(Control::Step(3), J_OK);
    const int expected[] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        const int buffer = grab.Fetch();
        ASSERT_EQ(buffer, expected[i]);
        // The counter follows the delivery and not the queueing: buffer 1 comes first with counter
        // 1, then buffer 0 with 2, then buffer 2 with 3.
        EXPECT_EQ(grab.CounterIn(buffer), static_cast<uint64_t>(i + 1));
    }
}

TEST_F(SdkStream, FramesWithoutAQueuedBufferAreLostAndSkipTheCounter) {
    // Undoes the fixture's setting, under which a frame waits for a queued buffer. Without this,
    // no frame could be lost for want of one.
    Control::FreeRun(false);
    Grab grab(camera_, 1, kBufferBytes);
    grab.Start();
    ASSERT_EQ(Control::Step(2), J_OK);
    // Both frames must be gone before the buffer is queued, otherwise one of them could still land
    // in it and the counter would not be 3.
    ASSERT_TRUE(Eventually([&] { return grab.StreamInfo(J_STREAM_INFO_LOST) == 2; }));
    ASSERT_EQ(grab.Queue(0), J_OK);
    ASSERT_EQ(Control::Step(1), J_OK);
    ASSERT_EQ(grab.Fetch(), 0);
    EXPECT_EQ(grab.CounterIn(0), 3u);
    // The two lost frames count as started too: 2 lost and 1 delivered make 3.
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_STARTED), 3u);
}

// Does not use the fixture, because the camera needs a world of its own with loseEvery set to 3.
// The steps of the fixture's constructor are therefore repeated here.
TEST(SdkStreamLoss, EveryNthFrameIsLostOnTheWayAndSkipsTheCounter) {
    ScopedWorld world;
    ASSERT_EQ(TvnSim_LoadWorldJson(R"({"cameras": [{"model": "CM-080GE", "serialNumber": "L1",
        "macAddress": "00-0C-DF-04-00-01", "cameraIds": ["GigE::FD::L1"], "loseEvery": 3,
        "features": "builtin"}]})"),
              J_OK);
    Control::FreeRun(true);
    Control::Pause();
    Factory factory;
    Camera camera{factory, "GigE::FD::L1"};
    ASSERT_EQ(camera.SetInt("Width", 640), J_OK);
    ASSERT_EQ(camera.SetInt("Height", 480), J_OK);
    // Five buffers for six frames: 3 and 6 are lost without using up a buffer, so four buffers are
    // filled and the fifth remains queued.
    Grab grab(camera, 5, kBufferBytes);
    grab.Start();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(grab.Queue(i), J_OK);
    // Frames 3 and 6 are lost although buffers wait (one is still queued after them); the
    // others fill them in order.
    ASSERT_EQ(Control::Step(6), J_OK);
    for (const uint64_t counter : {1u, 2u, 4u, 5u}) {
        const int buffer = grab.Fetch();
        ASSERT_GE(buffer, 0);
        EXPECT_EQ(grab.CounterIn(buffer), counter);
    }
    // Frame 6 comes after the last buffer fetched above, so its loss may be counted a moment later
    // and has to be waited for.
    EXPECT_TRUE(Eventually([&] { return grab.StreamInfo(J_STREAM_INFO_LOST) == 2; }));
}

TEST_F(SdkStream, NoFramesWithoutTheAcquisitionStartCommand) {
    Grab grab(camera_, 1, kBufferBytes);
    // Starts the stream alone and leaves out the camera's own AcquisitionStart command, whose
    // absence is what this test is about.
    ASSERT_EQ(J_DataStream_StartAcquisition(grab.stream(), J_ACQ_START_DEFAULT, 0), J_OK);
    ASSERT_EQ(grab.Queue(0), J_OK);
    // Lifts the fixture's pause, so that the missing command is the one thing keeping the camera
    // from sending.
    ASSERT_EQ(Control::Resume(), J_OK);
    // The wait only gives a wrongly sending camera time to show itself.
    EXPECT_FALSE(grab.event().Wait(20));
    // Zero started frames shows that none was begun, which an unset event alone would not: a frame
    // could also have been lost.
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_STARTED), 0u);
    ASSERT_EQ(camera_.Execute("AcquisitionStart"), J_OK);
    // The buffer queued before the command is still waiting and receives the first frame.
    EXPECT_EQ(grab.Fetch(), 0);
}

TEST_F(SdkStream, ImageFollowsWidthHeightAndPixelFormat) {
    ASSERT_EQ(camera_.SetInt("PixelFormat", 0x02180014), J_OK);  // RGB8Packed, 24 bits
    // 3 bytes for each of 307200 pixels make 921600, and the extra 512 leave the buffer larger
    // than the image. The filled size below must still be 921600 and not the buffer's size.
    Grab grab(camera_, 1, 3 * kImageBytes + 512);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_PAYLOAD_SIZE), 3u * kImageBytes);
    grab.Start();
    ASSERT_EQ(grab.Queue(0), J_OK);
    ASSERT_EQ(Control::Step(1), J_OK);
    ASSERT_EQ(grab.Fetch(), 0);
    EXPECT_EQ(grab.BufferInfo<uint32_t>(0, J_BUFFER_INFO_PIXEL_FORMAT), 0x02180014u);
    EXPECT_EQ(grab.BufferInfo<uint32_t>(0, J_BUFFER_INFO_WIDTH), 640u);
    EXPECT_EQ(grab.BufferInfo<uint32_t>(0, J_BUFFER_INFO_HEIGHT), 480u);
    EXPECT_EQ(grab.BufferInfo<uint32_t>(0, J_BUFFER_INFO_FILLED_SIZE), 3 * kImageBytes);
    uint32_t format = 0;
    // Two bytes are too few for the 4-byte pixel format. The call refuses and writes the needed
    // size back, so a caller can ask again with enough room.
    uint32_t size = 2;
    EXPECT_EQ(J_DataStream_GetBufferInfo(grab.stream(), grab.handle(0), J_BUFFER_INFO_PIXEL_FORMAT,
                                         &format, &size),
              J_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 4u);
}

TEST_F(SdkStream, ABufferSmallerThanTheImageIsFilledOnlyUpToItsSize) {
    // 1000 bytes against an image of 307200, so the filled size has to stop at the buffer's end.
    Grab grab(camera_, 1, 1000);
    grab.Start();
    ASSERT_EQ(grab.Queue(0), J_OK);
    ASSERT_EQ(Control::Step(1), J_OK);
    ASSERT_EQ(grab.Fetch(), 0);
    EXPECT_EQ(grab.BufferInfo<uint32_t>(0, J_BUFFER_INFO_FILLED_SIZE), 1000u);
    EXPECT_TRUE(grab.GuardIntact(0));
    // The counter is still readable from the part of the image that fits.
    EXPECT_EQ(grab.CounterIn(0), 1u);
}

TEST_F(SdkStream, TheOrderOfTheContractIsEnforcedAndReported) {
    platform::DebugCapture capture;
    J_StreamHandle stream = nullptr;
    // Calls the functions directly and without Grab, because the test needs control over each
    // step, including those made in the wrong order.
    ASSERT_EQ(J_Camera_CreateDataStream(camera_.get(), 0, &stream), J_OK);
    J_StreamHandle second = nullptr;
    // A camera has one data stream at a time; a second can be created only after the first is
    // closed.
    EXPECT_EQ(J_Camera_CreateDataStream(camera_.get(), 0, &second), J_ERR_WRONG_STATE);
    std::vector<uint8_t> memory(kBufferBytes);
    J_BufferHandle buffer = nullptr;
    ASSERT_EQ(J_DataStream_AnnounceBuffer(stream, memory.data(), kBufferBytes, nullptr, &buffer),
              J_OK);
    J_BufferHandle again = nullptr;
    EXPECT_EQ(J_DataStream_AnnounceBuffer(stream, memory.data(), kBufferBytes, nullptr, &again),
              J_ERR_INVALID_PARAMETER);
    // Queued before the start, and since the world is paused and no step is given, it stays
    // queued. The refused revocation after the stop depends on that.
    ASSERT_EQ(J_DataStream_QueueBuffer(stream, buffer), J_OK);
    ASSERT_EQ(J_DataStream_StartAcquisition(stream, J_ACQ_START_DEFAULT, 0), J_OK);
    EXPECT_EQ(J_DataStream_StartAcquisition(stream, J_ACQ_START_DEFAULT, 0), J_ERR_WRONG_STATE);

    // Separate memory for the late announcement, so that it is refused for the running acquisition
    // and not for memory announced already.
    std::vector<uint8_t> late_memory(kBufferBytes);
    J_BufferHandle late = nullptr;
    const struct {
        const char* what;
        // The calls are stored here and made in the loop below, while acquisition is still
        // running. They refer to the local handles by reference.
        std::function<J_Status()> call;
        const char* line;
    } refused[] = {
        {"announce while acquiring",
         [&] {
             return J_DataStream_AnnounceBuffer(stream, late_memory.data(), kBufferBytes, nullptr,
                                                &late);
         },
         "TvnSim: J_DataStream_AnnounceBuffer refused: buffers are announced before acquisition "
         "starts"},
        {"revoke while acquiring",
         [&] { return J_DataStream_RevokeBuffer(stream, buffer, nullptr, nullptr); },
         "TvnSim: J_DataStream_RevokeBuffer refused: acquisition is still running"},
        {"close while acquiring", [&] { return J_DataStream_Close(stream); },
         "TvnSim: J_DataStream_Close refused: acquisition is still running"},
        {"camera close with an open stream", [&] { return J_Camera_Close(camera_.get()); },
         "TvnSim: J_Camera_Close refused: the camera's data stream is still open"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(c.call(), J_ERR_WRONG_STATE) << c.what;
        EXPECT_TRUE(capture.Contains(c.line)) << c.what;
    }

    // Stopping leaves the queues as they are. The buffer is still queued afterwards, so it can be
    // neither revoked nor left behind by a close.
    ASSERT_EQ(J_DataStream_StopAcquisition(stream, J_ACQ_STOP_KILL), J_OK);
    EXPECT_EQ(J_DataStream_StopAcquisition(stream, J_ACQ_STOP_KILL), J_ERR_WRONG_STATE);
    EXPECT_EQ(J_DataStream_RevokeBuffer(stream, buffer, nullptr, nullptr), J_ERR_WRONG_STATE)
        << "still queued";
    EXPECT_TRUE(capture.Contains(
        "TvnSim: J_DataStream_RevokeBuffer refused: the buffer is still queued; flush the queues "
        "first"));
    EXPECT_EQ(J_DataStream_Close(stream), J_ERR_WRONG_STATE) << "a buffer is still announced";
    // Two flushes are needed to get the buffer back: the first moves it from the input to the
    // output queue, the second from there to the user. After that it can be revoked, and then the
    // stream closed.
    ASSERT_EQ(J_DataStream_FlushQueue(stream, J_QUEUE_INPUT_TO_OUTPUT), J_OK);
    ASSERT_EQ(J_DataStream_FlushQueue(stream, J_QUEUE_DISCARD_OUTPUT), J_OK);
    void* data = nullptr;
    ASSERT_EQ(J_DataStream_RevokeBuffer(stream, buffer, &data, nullptr), J_OK);
    EXPECT_EQ(data, memory.data());
    EXPECT_EQ(J_DataStream_RevokeBuffer(stream, buffer, nullptr, nullptr), J_ERR_INVALID_HANDLE);
    ASSERT_EQ(J_DataStream_Close(stream), J_OK);
    // Closing ends the handle itself, so a second close reports an invalid handle and not a wrong
    // state.
    EXPECT_EQ(J_DataStream_Close(stream), J_ERR_INVALID_HANDLE);
}

TEST_F(SdkStream, FlushOperationsMoveBuffersBetweenQueues) {
    Grab grab(camera_, 3, kBufferBytes);
    // Acquisition is not started in this test, which shows that the flushes work without it.
    ASSERT_EQ(J_DataStream_FlushQueue(grab.stream(), J_QUEUE_ALL_TO_INPUT), J_OK);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_AWAIT_FILL), 3u);
    ASSERT_EQ(J_DataStream_FlushQueue(grab.stream(), J_QUEUE_INPUT_TO_OUTPUT), J_OK);
    // Buffers moved here by a flush hold no image but still wait to be fetched, and they set the
    // event like delivered ones.
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_AWAIT_FETCH), 3u);
    EXPECT_TRUE(grab.event().Wait(0));
    ASSERT_EQ(J_DataStream_FlushQueue(grab.stream(), J_QUEUE_DISCARD_OUTPUT), J_OK);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_AWAIT_FETCH), 0u);
    EXPECT_FALSE(grab.event().Wait(0));
    // With buffer 1 queued already, the next flush adds just 0 and 2. The count of 3 shows that
    // buffer 1 was not added twice.
    ASSERT_EQ(grab.Queue(1), J_OK);
    ASSERT_EQ(J_DataStream_FlushQueue(grab.stream(), J_QUEUE_UNQUEUED_TO_INPUT), J_OK);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_AWAIT_FILL), 3u);
    ASSERT_EQ(J_DataStream_FlushQueue(grab.stream(), J_QUEUE_DISCARD_ALL), J_OK);
    EXPECT_EQ(grab.StreamInfo(J_STREAM_INFO_AWAIT_FILL), 0u);
    EXPECT_EQ(J_DataStream_FlushQueue(grab.stream(), 5), J_ERR_INVALID_PARAMETER);
}

TEST_F(SdkStream, StreamCallsRefuseBadHandlesAndArguments) {
    Grab grab(camera_, 1, kBufferBytes);
    uint64_t value = 0;
    uint32_t size = sizeof value;
    J_BufferHandle buffer = nullptr;
    J_EventHandle condition = nullptr;
    uint8_t byte = 0;
    // A valid event that is not registered, so that the registration cases fail for the reason
    // they name.
    platform::ManualResetEvent other;
    const struct {
        const char* what;
        std::function<J_Status()> call;
        J_Status expected;
    } cases[] = {
        {"announce",
         [&] { return J_DataStream_AnnounceBuffer(BogusStream(), &byte, 1, nullptr, &buffer); },
         J_ERR_INVALID_HANDLE},
        {"announce no memory",
         [&] { return J_DataStream_AnnounceBuffer(grab.stream(), nullptr, 1, nullptr, &buffer); },
         J_ERR_INVALID_PARAMETER},
        {"queue", [&] { return J_DataStream_QueueBuffer(BogusStream(), grab.handle(0)); },
         J_ERR_INVALID_HANDLE},
        {"flush", [] { return J_DataStream_FlushQueue(BogusStream(), 0); }, J_ERR_INVALID_HANDLE},
        {"revoke",
         [&] { return J_DataStream_RevokeBuffer(BogusStream(), grab.handle(0), nullptr, nullptr); },
         J_ERR_INVALID_HANDLE},
        {"register twice",
         [&] {
             // The event and its type are valid here, and the refusal comes from the registration
             // that the stream already has. The two cases after this one give
             // J_ERR_INVALID_PARAMETER instead, so arguments are checked before that state.
             return J_DataStream_RegisterEvent(grab.stream(), J_EVENT_NEW_BUFFER,
                                               other.native_handle(), &condition);
         },
         J_ERR_WRONG_STATE},
        {"register unknown event",
         [&] {
             return J_DataStream_RegisterEvent(grab.stream(), 7, other.native_handle(), &condition);
         },
         J_ERR_INVALID_PARAMETER},
        {"register no event",
         [&] {
             return J_DataStream_RegisterEvent(grab.stream(), J_EVENT_NEW_BUFFER, nullptr,
                                               &condition);
         },
         J_ERR_INVALID_PARAMETER},
        {"unregister", [] { return J_DataStream_UnRegisterEvent(BogusStream(), 0); },
         J_ERR_INVALID_HANDLE},
        {"start", [] { return J_DataStream_StartAcquisition(BogusStream(), 1, 0); },
         J_ERR_INVALID_HANDLE},
        {"start flags", [&] { return J_DataStream_StartAcquisition(grab.stream(), 9, 0); },
         J_ERR_INVALID_PARAMETER},
        {"stop", [] { return J_DataStream_StopAcquisition(BogusStream(), 1); },
         J_ERR_INVALID_HANDLE},
        {"buffer info of bogus buffer",
         [&] { return J_DataStream_GetBufferInfo(grab.stream(), BogusBuffer(), 0, &value, &size); },
         J_ERR_INVALID_HANDLE},
        {"unknown buffer info",
         [&] {
             return J_DataStream_GetBufferInfo(grab.stream(), grab.handle(0), 99, &value, &size);
         },
         J_ERR_INVALID_PARAMETER},
        {"stream info", [&] { return J_DataStream_GetStreamInfo(BogusStream(), 3, &value, &size); },
         J_ERR_INVALID_HANDLE},
        {"unknown stream info",
         [&] { return J_DataStream_GetStreamInfo(grab.stream(), 99, &value, &size); },
         J_ERR_INVALID_PARAMETER},
        {"close", [] { return J_DataStream_Close(BogusStream()); }, J_ERR_INVALID_HANDLE},
        {"event data", [&] { return J_Event_GetData(BogusEvent(), &buffer, &size); },
         J_ERR_INVALID_HANDLE},
        {"event close", [] { return J_Event_Close(BogusEvent()); }, J_ERR_INVALID_HANDLE},
        {"stream index 1",
         [&] {
             J_StreamHandle stream = nullptr;
             // The camera's stream is already open, which for index 0 would give
             // J_ERR_WRONG_STATE. The index is thus checked first.
             return J_Camera_CreateDataStream(camera_.get(), 1, &stream);
         },
         J_ERR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // Several cases share this variable and a call may write to it, so it is set again to keep
        // the cases independent of their order.
        size = sizeof value;
        EXPECT_EQ(c.call(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tvn::sim::test
