/*
 * Drives a loaded grabber through its host interfaces and checks that region, pixel format, buffer
 * sizes and usage counts agree. The fixture loads a simulated camera, creates the grabber as a COM
 * object, queries three interfaces from it and borrows its card, so a test can act through the
 * host's view and inspect the card's records beside it. Each test allocates buffers, starts a
 * grab, queues a buffer and takes an image, in that order.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "geometry_test_fixture.h"
#include "grabber/tavrin_jai.h"
#include "host/host_interfaces.h"

namespace tvn::geometry_test {
namespace {

// A grabber loaded on the geometry camera, reached through its host interfaces.
class ImagePropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sim::Control::LoadJson(GeometryWorld()), J_OK);
        // The camera then sends images on its own; the tests queue a buffer and wait without
        // triggering a frame.
        ASSERT_EQ(sim::Control::FreeRun(true), J_OK);
        void* object = nullptr;
        ASSERT_EQ(CTavrinJAI::CreateInstance(nullptr, IID_IUnknown, &object), S_OK);
        unknown_ = com::ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object));
        ASSERT_EQ(unknown_.As(IID_ITavrinGenericGrabber, &grabber_), S_OK);
        ASSERT_EQ(unknown_.As(IID_ITavrinImageProp, &image_), S_OK);
        ASSERT_EQ(unknown_.As(IID_ITavrinBufferUsageProp, &usage_), S_OK);
        com::ScopedBstr path(platform::AnsiToUtf16(test::UniqueRegistryPath()));
        ASSERT_EQ(grabber_->Load(path.Get()), S_OK);
        // A reference cast: the null check of a pointer cast trips optimised builds.
        card_ = static_cast<CTavrinJAI&>(*grabber_.Get()).card();
    }

    // A buffer information item of a buffer announced to the card's stream.
    uint32_t BufferInfo(J_BufferHandle buffer, uint32_t item) const {
        // A failed query is reported and yields 0; EXPECT is used because ASSERT cannot return
        // from a function with a result.
        uint32_t value = 0;
        uint32_t size = sizeof value;
        EXPECT_EQ(
            J_DataStream_GetBufferInfo(card_->data_stream_handle(), buffer, item, &value, &size),
            J_OK);
        return value;
    }

    // Declared first, so it is destroyed last, after the interface pointers have let go of the
    // grabber.
    sim::ScopedWorld world_;
    com::ComPtr<IUnknown> unknown_;
    com::ComPtr<ITavrinGenericGrabber> grabber_;
    com::ComPtr<ITavrinImageProp> image_;
    com::ComPtr<ITavrinBufferUsageProp> usage_;
    // Borrowed from the grabber, so it is usable only while grabber_ holds that object.
    CJAICard* card_ = nullptr;
};

// The buffers grow with the region and the format, and the camera fills them with images of
// the new size.
TEST_F(ImagePropTest, NewRegionAndFormatSizeTheBuffersAndTheImages) {
    // A smaller region first, so that the buffers allocated next have to grow later.
    ASSERT_EQ(image_->SetROI(320, 240, 0, 0), S_OK);
    ASSERT_EQ(grabber_->AllocateBuffers(2), S_OK);
    // The width is rounded down to a multiple of 4: 643 becomes 640.
    ASSERT_EQ(image_->SetROI(643, 480, 8, 2), S_OK);
    card_->image_geometry().SetImageFormatSetting(PositionOf("Mono16"));

    LONG width = 0, height = 0, x = 0, y = 0;
    ASSERT_EQ(image_->GetROI(&width, &height, &x, &y), S_OK);
    EXPECT_EQ((Region{width, height, x, y}), (Region{640, 480, 8, 2}));
    LONG bytes = 0, bits = 0, depth = 0, format = 0;
    // 640 * 480 pixels * 16 bits / 8 = 614400 bytes.
    EXPECT_EQ(image_->GetImageSize(&bytes), S_OK);
    EXPECT_EQ(bytes, 614400);
    EXPECT_EQ(image_->GetBitsPerPixel(&bits), S_OK);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(image_->GetBitDepth(&depth), S_OK);
    EXPECT_EQ(depth, 16);
    EXPECT_EQ(image_->GetImageFormat(&format), S_OK);
    EXPECT_EQ(format, 100);

    ASSERT_EQ(grabber_->StartGrab(), S_OK);
    // Nothing is queued yet, so the buffers are looked up in the free list.
    card_->ForEachRecord(CTripleList::ListId::kFree, [&](CJAIImage& record) {
        EXPECT_EQ(BufferInfo(record.buffer_handle(), J_BUFFER_INFO_SIZE),
                  static_cast<uint32_t>(card_->AllocationSize(614400)));
    });
    ASSERT_EQ(grabber_->QueueNextBuffer(), S_OK);
    ImageHeader* header = nullptr;
    grabber_->GetNextImage(&header);
    ASSERT_NE(header, nullptr);
    // The image has not been released, so its record is still in the filled list.
    card_->ForEachRecord(CTripleList::ListId::kFilled, [&](CJAIImage& record) {
        EXPECT_EQ(BufferInfo(record.buffer_handle(), J_BUFFER_INFO_WIDTH), 640u);
        EXPECT_EQ(BufferInfo(record.buffer_handle(), J_BUFFER_INFO_HEIGHT), 480u);
        EXPECT_EQ(BufferInfo(record.buffer_handle(), J_BUFFER_INFO_FILLED_SIZE), 614400u);
    });
    EXPECT_EQ(grabber_->StopGrab(), S_OK);
}

TEST_F(ImagePropTest, BufferUsageReportsTheListsAndRestartsWithEachGrab) {
    ASSERT_EQ(grabber_->AllocateBuffers(3), S_OK);
    ASSERT_EQ(grabber_->StartGrab(), S_OK);
    ASSERT_EQ(grabber_->QueueNextBuffer(), S_OK);
    ImageHeader* header = nullptr;
    grabber_->GetNextImage(&header);
    ASSERT_NE(header, nullptr);
    // Starting at -1 tells an output that was never written from a count of 0.
    LONG current = -1, maximum = -1, total = -1;
    EXPECT_EQ(usage_->GetCurrentUsage(&current), S_OK);
    EXPECT_EQ(usage_->GetMaximumUsage(&maximum), S_OK);
    EXPECT_EQ(usage_->GetBufferTotal(&total), S_OK);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(maximum, 1);
    EXPECT_EQ(total, 3);

    ASSERT_EQ(grabber_->ReleaseCurrentImage(), S_OK);
    ASSERT_EQ(grabber_->StopGrab(), S_OK);
    ASSERT_EQ(grabber_->StartGrab(), S_OK);
    // The variable still holds 1 from the first grab, so the 0 must come from this call; nothing
    // has been queued since the restart.
    EXPECT_EQ(usage_->GetMaximumUsage(&maximum), S_OK);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(grabber_->StopGrab(), S_OK);
}

}  // namespace
}  // namespace tvn::geometry_test
