#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "geometry_test_fixture.h"
#include "platform/debug_output.h"

namespace tvn::geometry_test {
namespace {

// Each pixel format the camera takes on reaches the card's cache and gives the table's row.
TEST_F(GeometryTest, EveryPixelFormatGivesItsRow) {
    for (const PixelFormatRow& row : KnownPixelFormats()) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(sim::Control::SetInt(kCamera, "PixelFormat", row.value), J_OK);
        card_->image_geometry().RefreshImageGeometry();
        ASSERT_EQ(card_->image_geometry().pixel_format(), row.value);

        const platform::DebugCapture capture;
        EXPECT_EQ(card_->GetImageFormat(), row.host_format);
        // The low 32 bits, as a signed number.
        EXPECT_TRUE(capture.Contains("PixelFormat = " +
                                     std::to_string(static_cast<int32_t>(row.value & 0xFFFFFFFF))));
        EXPECT_EQ(card_->GetBitsPerPixel(), row.bits_per_pixel);
        EXPECT_EQ(card_->GetBitDepth(), row.bit_depth);
        EXPECT_EQ(card_->GetImageSize(), kSensorWidth * kSensorHeight * row.bits_per_pixel / 8);
    }
}

TEST_F(GeometryTest, ImageSizeFollowsTheRegionAndTheFormat) {
    ASSERT_EQ(sim::Control::SetString(kCamera, "PixelFormat", "BayerBG10"), J_OK);
    card_->image_geometry().RefreshImageGeometry();
    EXPECT_EQ(card_->GetImageSize(), 2621440);
    card_->SetROI(640, 480, 0, 0);
    EXPECT_EQ(card_->GetImageSize(), 614400);
}

// The byte count of a large sensor fits 32 bits although its bit count does not; a byte count
// beyond 32 bits is held at the largest one, for which no buffer can be made.
TEST(LargeSensorTest, ImageSizeIsCountedWithoutOverflow) {
    const sim::ScopedWorld world;
    for (const auto& [side, bytes] : {std::pair{8192, 402653184}, std::pair{65536, INT32_MAX}}) {
        SCOPED_TRACE(side);
        ASSERT_EQ(sim::Control::LoadJson(GeometryWorld(side, side)), J_OK);
        CameraDirectory directory;
        CJAICard card(platform::AnsiToUtf16(test::UniqueRegistryPath()), directory);
        ASSERT_EQ(sim::Control::SetString(kCamera, "PixelFormat", "RGB12Packed"), J_OK);
        card.image_geometry().RefreshImageGeometry();
        EXPECT_EQ(card.GetImageSize(), bytes);
    }
}

// Sensors of absurd sizes, up to beyond 32 bits a side: sizes and offsets are never negative,
// the region is bounded without overflow, the host's image size is the largest 32-bit one and
// no buffer is made for it.
TEST(AbsurdSensorTest, SizesStayInRangeAndBuffersAreRefused) {
    const sim::ScopedWorld world;
    for (const int64_t side : {int64_t{2147483644}, int64_t{1} << 31, int64_t{1} << 40}) {
        SCOPED_TRACE(side);
        // Every "SIDE" of the world becomes the side.
        std::string json = R"json({"cameras": [
  {"model": "G1", "serialNumber": "S1", "macAddress": "00-0C-DF-0A-00-01",
   "cameraIds": ["GigE::FD::00-0C-DF-0A-00-01"],
   "features": [
    {"name": "ImageFormatControl", "kind": "category", "features": [
      {"name": "Width", "kind": "integer", "min": 4, "max": SIDE, "inc": 4, "value": 4},
      {"name": "Height", "kind": "integer", "min": 2, "max": SIDE, "inc": 2, "value": 2},
      {"name": "OffsetX", "kind": "integer", "min": 0, "max": SIDE},
      {"name": "OffsetY", "kind": "integer", "min": 0, "max": SIDE},
      {"name": "PixelFormat", "kind": "enumeration", "value": "RGB12Packed", "entries": [
        {"name": "RGB12Packed", "value": 36700186}]}
    ]}
   ]}
]})json";
        const std::string extent = std::to_string(side);
        for (size_t at = json.find("SIDE"); at != std::string::npos; at = json.find("SIDE", at)) {
            json.replace(at, 4, extent);
        }
        ASSERT_EQ(sim::Control::LoadJson(json), J_OK);
        CameraDirectory directory;
        CJAICard card(platform::AnsiToUtf16(test::UniqueRegistryPath()), directory);
        card.SetROI(INT32_MAX, INT32_MAX, 8, 2);
        Region region{};
        card.GetROI(&region.width, &region.height, &region.offset_x, &region.offset_y);
        EXPECT_GT(region.width, 0);
        EXPECT_GT(region.height, 0);
        EXPECT_GE(region.offset_x, 0);
        EXPECT_GE(region.offset_y, 0);
        EXPECT_EQ(card.GetImageSize(), INT32_MAX);
        const char* refused = nullptr;
        try {
            card.AllocateBuffers(1);
        } catch (const char* text) {
            refused = text;
        }
        ASSERT_NE(refused, nullptr);
        EXPECT_STREQ(refused, "Not Enough memory");
        EXPECT_EQ(card.GetBufferCount(), 0);
    }
}

TEST_F(GeometryTest, ImageFormatSettingIsThePositionOfTheCachedFormat) {
    EXPECT_EQ(card_->image_geometry().GetImageFormatSetting(), PositionOf("Mono8"));
    ASSERT_EQ(sim::Control::SetString(kCamera, "PixelFormat", "BayerRG8"), J_OK);
    // The camera is not asked: the cache still holds Mono8.
    EXPECT_EQ(card_->image_geometry().GetImageFormatSetting(), PositionOf("Mono8"));
    card_->image_geometry().RefreshImageGeometry();
    EXPECT_EQ(card_->image_geometry().GetImageFormatSetting(), PositionOf("BayerRG8"));
}

TEST_F(GeometryTest, ChoosingAnotherFormatWritesCachesSavesAndRemakesTheBuffers) {
    card_->AllocateBuffers(2);
    MarkBuffers();
    card_->image_geometry().SetImageFormatSetting(PositionOf("Mono16"));

    EXPECT_EQ(sim::Control::GetInt(kCamera, "PixelFormat"), 0x01100007);
    EXPECT_EQ(card_->image_geometry().pixel_format(), 0x01100007);
    EXPECT_EQ(card_->GetImageSize(), kSensorWidth * kSensorHeight * 2);
    EXPECT_EQ(Saved("ImageFormat"), static_cast<uint32_t>(PositionOf("Mono16")));
    EXPECT_TRUE(BuffersRemade());
}

TEST_F(GeometryTest, ChoosingTheCurrentFormatWritesNothing) {
    card_->AllocateBuffers(2);
    MarkBuffers();
    ASSERT_EQ(sim::Control::ResetCalls(), J_OK);
    card_->image_geometry().SetImageFormatSetting(PositionOf("Mono8"));

    EXPECT_EQ(sim::Control::Calls("J_Node_SetValueInt64"), 0u);
    EXPECT_FALSE(Saved("ImageFormat"));
    EXPECT_TRUE(BuffersKept());
}

TEST_F(GeometryTest, FailedFormatWriteLogsAndKeepsTheCache) {
    ASSERT_EQ(
        sim::Control::Fail("J_Node_SetValueInt64", J_ERR_ACCESS_DENIED, 1, kCamera, "PixelFormat"),
        J_OK);
    const platform::DebugCapture capture;
    card_->image_geometry().SetImageFormatSetting(PositionOf("Mono16"));
    // A position that names no entry does nothing.
    card_->image_geometry().SetImageFormatSetting(1000);

    EXPECT_TRUE(capture.Contains("JAI GigE- =================SetImageFormatSetting Error " +
                                 std::to_string(J_ERR_ACCESS_DENIED)));
    EXPECT_EQ(card_->image_geometry().pixel_format(), 0x01080001);
    EXPECT_EQ(sim::Control::GetInt(kCamera, "PixelFormat"), 0x01080001);
    EXPECT_FALSE(Saved("ImageFormat"));
}

}  // namespace
}  // namespace tvn::geometry_test
