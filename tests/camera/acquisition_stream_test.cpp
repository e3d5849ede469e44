#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "camera_test_fixture.h"
#include "platform/debug_output.h"

namespace tvn::camera_test {
namespace {

constexpr int64_t kMono8 = 0x01080001;
constexpr int64_t kRgb8Planar = 0x02180021;

std::vector<uint8_t*> QueuedData(CJAICard& card) {
    std::vector<uint8_t*> data;
    card.ForEachRecord(CTripleList::ListId::kQueued,
                       [&](CJAIImage& record) { data.push_back(record.data()); });
    return data;
}

uint64_t FrameCounter(const ImageHeader& header) {
    uint64_t counter = 0;
    std::memcpy(&counter, header.data + sim::kFrameCounterOffset, sizeof counter);
    return counter;
}

// The captured lines that contain `part`.
std::vector<std::string> LinesWith(const platform::DebugCapture& capture, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : capture.Lines()) {
        if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
}

// Polls `done` until it holds or a generous deadline has passed; true when it held.
bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// A card whose next queueing runs `between_taking_and_queueing` after it has taken a free
// buffer and before it hands that buffer to the stream.
class InterruptedQueueingCard final : public CJAICard {
public:
    using CJAICard::CJAICard;

    CJAIImage* TakeFreeBuffer(bool& waited) override {
        CJAIImage* record = CJAICard::TakeFreeBuffer(waited);
        if (between_taking_and_queueing) std::exchange(between_taking_and_queueing, nullptr)();
        return record;
    }

    std::function<void()> between_taking_and_queueing;
};

using AcquisitionStreamTest = CameraTest;

TEST_F(AcquisitionStreamTest, StopGrabWithoutStartGrabTouchesNoStream) {
    auto card = MakeCard();
    card->AllocateBuffers(2);
    platform::DebugCapture capture;
    card->StopGrab();

    EXPECT_TRUE(capture.Contains("JAI GigE- Terminate Stream thread...."));
    EXPECT_FALSE(capture.Contains("JAI GigE- Step1: Stop Create Stream Acquisition...."));
    EXPECT_EQ(sim::Control::Calls("J_DataStream_StopAcquisition"), 0u);
    EXPECT_EQ(sim::Control::Calls("J_DataStream_RevokeBuffer"), 0u);
    EXPECT_EQ(sim::Control::Calls("J_DataStream_Close"), 0u);
}

TEST_F(AcquisitionStreamTest, BufferDeliveredOutOfOrderIsCommittedFirst) {
    auto card = MakeCard();
    card->AllocateBuffers(3);
    ASSERT_EQ(sim::Control::Pause(), J_OK);
    card->StartGrab();
    card->QueueNextBuffer();
    card->QueueNextBuffer();
    const std::vector<uint8_t*> queued = QueuedData(*card);
    ASSERT_EQ(queued.size(), 2u);

    ASSERT_EQ(sim::Control::SwapNextTwo(), J_OK);
    ASSERT_EQ(sim::Control::Step(1), J_OK);
    bool waited = false;
    const ImageHeader* header = card->GetNextImage(waited);

    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->data, queued[1]);
    EXPECT_EQ(QueuedData(*card), std::vector<uint8_t*>{queued[0]});
    card->StopGrab();
}

// A delivered buffer that the SDK never lets the stream thread fetch keeps the new-buffer event
// set; the stop is still seen, and StopGrab returns.
TEST_F(AcquisitionStreamTest, StopEndsAStreamThreadThatCannotFetchItsBuffer) {
    auto card = MakeCard();
    card->AllocateBuffers(2);
    ASSERT_EQ(sim::Control::Pause(), J_OK);
    ASSERT_EQ(sim::Control::FailAlways("J_Event_GetData", J_ERR_ERROR), J_OK);
    card->StartGrab();
    card->QueueNextBuffer();
    ASSERT_EQ(sim::Control::Step(1), J_OK);
    ASSERT_TRUE(Eventually([] { return sim::Control::Calls("J_Event_GetData") > 0; }));
    card->StopGrab();
    EXPECT_EQ(card->data_stream_handle(), nullptr);
}

// The stream thread hands a buffer that the host's thread has taken but not yet queued to the
// stream itself when the stream runs short; once that buffer is filled and committed, the
// host's thread must not queue it again, or the camera would write into a filled image.
TEST_F(AcquisitionStreamTest, BufferCommittedBeforeTheHostQueuesItIsNotQueuedAgain) {
    InterruptedQueueingCard card(platform::AnsiToUtf16(registry_path_), directory_);
    card.AllocateBuffers(3);
    ASSERT_EQ(sim::Control::Pause(), J_OK);
    card.StartGrab();
    card.QueueNextBuffer();
    const uint64_t queued_before = sim::Control::Calls("J_DataStream_QueueBuffer");
    bool filled_in_between = false;
    card.between_taking_and_queueing = [&] {
        // Filling the first buffer leaves the stream short: the stream thread queues this one.
        sim::Control::Step(1);
        const bool handed_over = Eventually([&] {
            return card.FilledCount() == 1 &&
                   sim::Control::Calls("J_DataStream_QueueBuffer") > queued_before;
        });
        sim::Control::Step(1);
        filled_in_between = handed_over && Eventually([&] { return card.FilledCount() == 2; });
    };
    card.QueueNextBuffer();
    ASSERT_TRUE(filled_in_between);
    card.QueueNextBuffer();
    // Had the committed buffer been queued again, the camera would fill it now instead of the
    // third one, and nothing would be committed.
    sim::Control::Step(1);
    EXPECT_TRUE(Eventually([&] { return card.FilledCount() == 3; }));

    std::vector<uint64_t> counters;
    while (card.FilledCount() != 0) {
        bool waited = false;
        counters.push_back(FrameCounter(*card.GetNextImage(waited)));
        card.ReleaseCurrentImage();
    }
    EXPECT_EQ(counters, (std::vector<uint64_t>{1, 2, 3}));
    card.StopGrab();
}

struct PlaneCase {
    int64_t pixel_format;
    bool planar;
};

void PrintTo(const PlaneCase& plane, std::ostream* out) {
    *out << (plane.planar ? "planar" : "mono");
}

class PlanePointerTest : public CameraTest, public ::testing::WithParamInterface<PlaneCase> {};

// The green and blue planes of a planar image follow the red one, each width x height bytes.
TEST_P(PlanePointerTest, PlanarRgbGetsItsPlanePointers) {
    ASSERT_EQ(sim::Control::SetInt(sim::kDefaultCameraA, "PixelFormat", GetParam().pixel_format),
              J_OK);
    auto card = MakeCard();
    ASSERT_EQ(card->image_geometry().pixel_format(), GetParam().pixel_format);
    int32_t width = 0;
    int32_t height = 0;
    int32_t offset_x = 0;
    int32_t offset_y = 0;
    card->GetROI(&width, &height, &offset_x, &offset_y);
    const ptrdiff_t plane = ptrdiff_t{width} * height;
    card->AllocateBuffers(2);
    card->StartGrab();
    card->QueueNextBuffer();
    bool waited = false;
    const ImageHeader* header = card->GetNextImage(waited);

    ASSERT_NE(header, nullptr);
    if (GetParam().planar) {
        EXPECT_EQ(header->plane2, header->data + plane);
        EXPECT_EQ(header->plane3, header->data + 2 * plane);
    } else {
        EXPECT_EQ(header->plane2, nullptr);
        EXPECT_EQ(header->plane3, nullptr);
    }
    card->StopGrab();
}

// A buffer that held a planar image and then holds a grey one has no planes any more.
TEST_F(AcquisitionStreamTest, PlanesDoNotOutliveThePlanarFormat) {
    ASSERT_EQ(sim::Control::SetInt(sim::kDefaultCameraA, "PixelFormat", kRgb8Planar), J_OK);
    auto card = MakeCard();
    card->AllocateBuffers(1);
    const auto grab_one = [&card] {
        card->StartGrab();
        card->QueueNextBuffer();
        bool waited = false;
        const ImageHeader* header = card->GetNextImage(waited);
        const bool has_planes = header != nullptr && header->plane2 != nullptr;
        card->ReleaseCurrentImage();
        card->StopGrab();
        return has_planes;
    };
    ASSERT_TRUE(grab_one());
    ASSERT_EQ(sim::Control::SetInt(sim::kDefaultCameraA, "PixelFormat", kMono8), J_OK);
    EXPECT_FALSE(grab_one());
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, PlanePointerTest,
                         ::testing::Values(PlaneCase{kRgb8Planar, true}, PlaneCase{kMono8, false}),
                         [](const ::testing::TestParamInfo<PlaneCase>& test) {
                             return test.param.planar ? "Planar" : "Mono";
                         });

TEST_F(AcquisitionStreamTest, StopGrabRevokesEveryBufferAndClosesTheStream) {
    auto card = MakeCard();
    card->AllocateBuffers(4);
    card->StartGrab();
    card->QueueNextBuffer();
    card->QueueNextBuffer();
    bool waited = false;
    ASSERT_NE(card->GetNextImage(waited), nullptr);
    card->StopGrab();

    EXPECT_EQ(card->data_stream_handle(), nullptr);
    EXPECT_EQ(sim::Control::Calls("J_DataStream_RevokeBuffer"), 4u);
    EXPECT_EQ(sim::Control::Calls("J_DataStream_Close"), 1u);
    for (const auto list :
         {CTripleList::ListId::kFilled, CTripleList::ListId::kFree, CTripleList::ListId::kQueued}) {
        card->ForEachRecord(list,
                            [](CJAIImage& record) { EXPECT_EQ(record.buffer_handle(), nullptr); });
    }
    // The camera can be given back: no stream holds it any more.
    card.reset();
    EXPECT_EQ(sim::Control::Calls("J_Camera_Close"), 1u);
}

TEST_F(AcquisitionStreamTest, StopRightAfterStartEndsTheStreamThread) {
    auto card = MakeCard();
    card->AllocateBuffers(2);
    for (int round = 0; round < 20; ++round) {
        card->StartGrab();
        card->StopGrab();
        ASSERT_EQ(card->data_stream_handle(), nullptr);
    }
    EXPECT_EQ(sim::Control::Calls("J_DataStream_Close"), 20u);
}

// A camera reads where to send its images when its acquisition starts, so the stream's
// acquisition is started first: by the time StartGrab has started the camera, the stream
// thread has started the stream.
TEST_F(AcquisitionStreamTest, TheCameraIsStartedOnlyOnceTheStreamIsStarted) {
    auto card = MakeCard();
    card->AllocateBuffers(2);
    for (uint64_t round = 1; round <= 20; ++round) {
        card->StartGrab();
        ASSERT_EQ(sim::Control::Calls("J_DataStream_StartAcquisition"), round)
            << "the camera was started before the stream, in round " << round;
        card->StopGrab();
    }
}

TEST_F(AcquisitionStreamTest, CardReleasedWhileGrabbingEndsItsStream) {
    auto card = MakeCard();
    card->AllocateBuffers(2);
    card->StartGrab();
    card->QueueNextBuffer();
    card.reset();
    EXPECT_EQ(sim::Control::Calls("J_DataStream_Close"), 1u);
    EXPECT_EQ(sim::Control::Calls("J_Camera_Close"), 1u);
}

// What a host may do to the buffers while it grabs, holding an image.
struct BufferChange {
    const char* what;
    std::function<void(CJAICard&)> change;
};

void PrintTo(const BufferChange& change, std::ostream* out) {
    *out << change.what;
}

class BufferChangeWhileGrabbingTest : public AcquisitionStreamTest,
                                      public ::testing::WithParamInterface<BufferChange> {
protected:
    // Waits for the next image; false when none comes.
    static bool ImageArrives(CJAICard& card) {
        if (!Eventually([&] { return card.FilledCount() > 0; })) return false;
        bool waited = false;
        return card.GetNextImage(waited) != nullptr;
    }
};

// The stream may hold every buffer it was given: none is freed under it, every one is revoked
// at the stop, and the camera grabs on, run after run, until it is given back.
TEST_P(BufferChangeWhileGrabbingTest, StreamKeepsItsBuffersAndTheCameraGrabsOn) {
    auto card = MakeCard();
    card->AllocateBuffers(3);
    const platform::DebugCapture capture;
    card->StartGrab();
    card->QueueNextBuffer();
    ASSERT_TRUE(ImageArrives(*card));
    GetParam().change(*card);
    card->StopGrab();

    EXPECT_EQ(card->data_stream_handle(), nullptr);
    EXPECT_EQ(card->RetiredCount(), 0u);
    EXPECT_EQ(sim::Control::Calls("J_DataStream_RevokeBuffer"), 3u);
    for (int run = 0; run < 2; ++run) {
        if (card->GetBufferCount() < 2) card->AllocateBuffers(2);
        card->StartGrab();
        card->QueueNextBuffer();
        EXPECT_TRUE(ImageArrives(*card)) << "run " << run;
        card->ReleaseCurrentImage();
        card->StopGrab();
    }
    card.reset();
    EXPECT_EQ(LinesWith(capture, "refused"), std::vector<std::string>{});
    EXPECT_EQ(sim::Control::Calls("J_Camera_Close"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BufferChangeWhileGrabbingTest,
    ::testing::Values(BufferChange{"DeleteCurrentImage",
                                   [](CJAICard& card) {
                                       card.DeleteCurrentImage();
                                       EXPECT_EQ(card.RetiredCount(), 1u);
                                   }},
                      BufferChange{"FreeBuffers",
                                   [](CJAICard& card) {
                                       card.FreeBuffers();
                                       EXPECT_EQ(card.GetBufferCount(), 0);
                                   }},
                      BufferChange{"ReallocateBuffers",
                                   [](CJAICard& card) {
                                       const platform::DebugCapture capture;
                                       card.ReallocateBuffers();
                                       EXPECT_TRUE(capture.Contains(
                                           "JAI GigE- Buffers are reallocated when the next "
                                           "grab starts"));
                                       EXPECT_EQ(card.RetiredCount(), 0u);
                                   }}),
    [](const ::testing::TestParamInfo<BufferChange>& test) {
        return std::string(test.param.what);
    });

// A reallocation asked for while grabbing is made when the next grab starts, before the
// stream is given the buffers, and only then.
TEST_F(AcquisitionStreamTest, ReallocationWhileGrabbingIsMadeAtTheNextStart) {
    constexpr uint8_t kMark = 0xA5;
    const auto mark = [](CJAIImage& record) { record.data()[0] = kMark; };
    const auto first_bytes = [](CJAICard& grabbing) {
        std::vector<uint8_t> bytes;
        grabbing.ForEachRecord(CTripleList::ListId::kFree,
                               [&](CJAIImage& record) { bytes.push_back(record.data()[0]); });
        return bytes;
    };
    auto card = MakeCard();
    card->AllocateBuffers(2);
    card->StartGrab();
    card->ReallocateBuffers();
    card->StopGrab();
    card->ForEachRecord(CTripleList::ListId::kFree, mark);
    card->StartGrab();
    EXPECT_EQ(first_bytes(*card), (std::vector<uint8_t>{0, 0})) << "remade at the start";
    card->ForEachRecord(CTripleList::ListId::kFree, [](CJAIImage& record) {
        EXPECT_NE(record.buffer_handle(), nullptr) << "and announced";
    });
    card->StopGrab();
    card->ForEachRecord(CTripleList::ListId::kFree, mark);
    card->StartGrab();
    EXPECT_EQ(first_bytes(*card), (std::vector<uint8_t>{kMark, kMark})) << "once only";
    card->StopGrab();
}

// A close the SDK refuses leaves the stream open, reported; the next stop closes it.
TEST_F(AcquisitionStreamTest, RefusedCloseIsReportedAndTriedAgain) {
    auto card = MakeCard();
    card->AllocateBuffers(2);
    card->StartGrab();
    ASSERT_EQ(sim::Control::Fail("J_DataStream_Close", J_ERR_WRONG_STATE), J_OK);
    const platform::DebugCapture capture;
    card->StopGrab();
    EXPECT_TRUE(capture.Contains("J_DataStream_Close failed. Error code: -1011"));
    EXPECT_NE(card->data_stream_handle(), nullptr);

    card->StartGrab();
    card->QueueNextBuffer();
    EXPECT_TRUE(Eventually([&] { return card->FilledCount() > 0; }));
    card->StopGrab();
    EXPECT_EQ(card->data_stream_handle(), nullptr);
    card.reset();
    EXPECT_EQ(sim::Control::Calls("J_DataStream_Close"), 2u);
    EXPECT_EQ(LinesWith(capture, "refused"), std::vector<std::string>{});
}

// Starting and stopping on the host's grabbing thread while its user-interface thread reads a
// setting: the acquisition uses node handles and results of its own (the thread sanitizer
// sees a shared one).
TEST_F(AcquisitionStreamTest, AcquisitionSharesNoNodeHandleWithTheSettings) {
    auto card = MakeCard();
    card->AllocateBuffers(2);
    std::atomic<bool> done{false};
    std::thread settings([&] {
        while (!done.load()) card->image_geometry().GetImageFormatSetting();
    });
    for (int round = 0; round < 20; ++round) {
        card->StartGrab();
        card->StopGrab();
    }
    done = true;
    settings.join();
    EXPECT_EQ(sim::Control::GetInt(sim::kDefaultCameraA, "AcquisitionStop"), 20);
}

// The host's two threads over the card: every frame the camera produced reaches the reader
// exactly once and in order.
TEST_F(AcquisitionStreamTest, HostThreadsReadEveryFrameOnceAndInOrder) {
    constexpr int kFrames = 3000;
    ASSERT_EQ(sim::Control::FreeRun(true), J_OK);
    ASSERT_EQ(sim::Control::MinimalFill(true), J_OK);
    auto card = MakeCard();
    card->AllocateBuffers(4);
    card->StartGrab();

    std::atomic<bool> done{false};
    std::atomic<bool> grabber_finished{false};
    std::thread grabber([&] {
        while (!done.load()) card->QueueNextBuffer();
        grabber_finished = true;
    });
    std::vector<uint64_t> counters;
    counters.reserve(kFrames);
    std::thread reader([&] {
        while (counters.size() < kFrames) {
            bool waited = false;
            const ImageHeader* header = card->GetNextImage(waited);
            if (header == nullptr) continue;
            counters.push_back(FrameCounter(*header));
            card->ReleaseCurrentImage();
        }
        done = true;
    });
    reader.join();
    // One wake-up ends the grabbing thread's wait, also when it comes before that wait.
    card->WakeGrabber();
    grabber.join();
    EXPECT_TRUE(grabber_finished.load());
    card->StopGrab();

    ASSERT_EQ(counters.size(), static_cast<size_t>(kFrames));
    for (size_t i = 1; i < counters.size(); ++i) {
        ASSERT_EQ(counters[i], counters[i - 1] + 1) << "at frame " << i;
    }
}

}  // namespace
}  // namespace tvn::camera_test
