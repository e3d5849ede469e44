#include <gtest/gtest.h>

#include "geometry_test_fixture.h"
#include "platform/debug_output.h"

namespace tvn::geometry_test {
namespace {

struct RegionCase {
    const char* what;
    Region requested;
    Region bounded;
};

void PrintTo(const RegionCase& region_case, std::ostream* out) {
    *out << region_case.what;
}

class RegionOfInterestTest : public GeometryTest,
                             public ::testing::WithParamInterface<RegionCase> {};

// The bounded region is cached, written to the camera and saved.
TEST_P(RegionOfInterestTest, SetRoiBoundsWritesAndSavesTheRegion) {
    const Region& requested = GetParam().requested;
    const Region& bounded = GetParam().bounded;
    card_->SetROI(requested.width, requested.height, requested.offset_x, requested.offset_y);

    EXPECT_EQ(CachedRegion(), bounded);
    EXPECT_EQ(CameraRegion(), bounded);
    EXPECT_EQ(Saved("Image Size X"), static_cast<uint32_t>(bounded.width));
    EXPECT_EQ(Saved("Image Size Y"), static_cast<uint32_t>(bounded.height));
    EXPECT_EQ(Saved("Image Offset X"), static_cast<uint32_t>(bounded.offset_x));
    EXPECT_EQ(Saved("Image Offset Y"), static_cast<uint32_t>(bounded.offset_y));
}

// Against the 1280 x 1024 sensor.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RegionOfInterestTest,
    ::testing::Values(
        RegionCase{"HeightRoundedThenCutByTheOffset", {643, 481, -5, 1023}, {640, 2, 0, 1022}},
        RegionCase{"TooLargeGivesFullWidthAndTwoLinesLess", {2000, 2000, 0, 0}, {1280, 1022, 0, 0}},
        RegionCase{"NegativeWidthRoundsTowardZeroThenTheMinimum", {-6, 4, 0, 0}, {4, 4, 0, 0}},
        RegionCase{"NegativeYOffsetBecomesZero", {640, 480, 100, -3}, {640, 480, 100, 0}},
        RegionCase{"XOffsetStopsFourShortOfTheEdge", {640, 480, 1279, 0}, {4, 480, 1276, 0}},
        RegionCase{"RegionCutToTheSensorBeyondItsOffsets", {1280, 1024, 8, 4}, {1272, 1020, 8, 4}},
        RegionCase{"SmallestRegion", {0, 1, 0, 0}, {4, 2, 0, 0}}),
    [](const ::testing::TestParamInfo<RegionCase>& test) { return std::string(test.param.what); });

TEST_F(GeometryTest, FailedRegionWriteLogsAndSavesNothing) {
    card_->AllocateBuffers(2);
    MarkBuffers();
    ASSERT_EQ(sim::Control::Fail("J_Node_SetValueInt64", J_ERR_ACCESS_DENIED, 1, kCamera, "Height"),
              J_OK);
    const platform::DebugCapture capture;
    card_->SetROI(640, 480, 8, 0);

    EXPECT_TRUE(capture.Contains("=====================Error - SetROI==================="));
    // Every write is attempted; the cache holds the bounded request.
    EXPECT_EQ(sim::Control::GetInt(kCamera, "Width"), 640);
    EXPECT_EQ(sim::Control::GetInt(kCamera, "OffsetX"), 8);
    EXPECT_EQ(CachedRegion(), (Region{640, 480, 8, 0}));
    EXPECT_FALSE(Saved("Image Size X"));
    EXPECT_FALSE(Saved("Image Offset X"));
    EXPECT_TRUE(BuffersKept());
}

TEST_F(GeometryTest, RegionWithoutWidthNodeIsLeftAlone) {
    ASSERT_EQ(
        sim::Control::FailAlways("J_Camera_GetNodeByName", J_ERR_NODE_NOT_FOUND, kCamera, "Width"),
        J_OK);
    const platform::DebugCapture capture;
    card_->SetROI(640, 480, 8, 4);

    EXPECT_EQ(CachedRegion(), (Region{kSensorWidth, kSensorHeight, 0, 0}));
    EXPECT_EQ(CameraRegion(), (Region{kSensorWidth, kSensorHeight, 0, 0}));
    EXPECT_TRUE(capture.Lines().empty());
}

// A feature write (here the binning, written as the feature writers do) halves the maximum
// width: the region follows, and the next request is bounded by the new maximum.
TEST_F(GeometryTest, HalvedMaximumWidthResetsTheRegionAndSavesIt) {
    card_->SetROI(800, 480, 100, 10);
    card_->AllocateBuffers(2);
    MarkBuffers();
    J_NodeHandle binning = nullptr;
    ASSERT_EQ(J_Camera_GetNodeByName(card_->camera_handle(), "BinningHorizontal", &binning), J_OK);
    ASSERT_EQ(J_Node_SetValueInt64(binning, 0, 2), J_OK);
    card_->RefreshImageGeometry();

    EXPECT_EQ(CachedRegion(), (Region{640, 480, 0, 10}));
    EXPECT_EQ(CameraRegion(), (Region{640, 480, 0, 10}));
    EXPECT_EQ(Saved("Image Size X"), 640u);
    EXPECT_EQ(Saved("Image Offset X"), 0u);
    EXPECT_TRUE(BuffersRemade());

    card_->SetROI(2000, 480, 0, 10);
    EXPECT_EQ(CachedRegion().width, 640);
}

TEST_F(GeometryTest, RefreshWithNothingChangedWritesNothing) {
    card_->AllocateBuffers(2);
    MarkBuffers();
    ASSERT_EQ(sim::Control::ResetCalls(), J_OK);
    card_->RefreshImageGeometry();

    EXPECT_EQ(sim::Control::Calls("J_Node_SetValueInt64"), 0u);
    EXPECT_FALSE(Saved("Image Size X"));
    EXPECT_TRUE(BuffersKept());
}

}  // namespace
}  // namespace tvn::geometry_test
