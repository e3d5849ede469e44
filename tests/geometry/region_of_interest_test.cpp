#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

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

// A move between two regions within the bounds, on a camera whose sizes' maxima follow the
// offsets or not.
struct RegionMove {
    const char* what;
    Region from;
    Region to;
};

void PrintTo(const RegionMove& move, std::ostream* out) {
    *out << move.what;
}

class RegionMoveTest : public GeometryTest,
                       public ::testing::WithParamInterface<std::tuple<bool, RegionMove>> {
protected:
    void SetUp() override { OpenCard(std::get<0>(GetParam())); }
};

TEST_P(RegionMoveTest, EveryRegionIsReachedFromEveryOther) {
    const RegionMove& move = std::get<1>(GetParam());
    card_->SetROI(move.from.width, move.from.height, move.from.offset_x, move.from.offset_y);
    ASSERT_EQ(CameraRegion(), move.from);
    const platform::DebugCapture capture;
    card_->SetROI(move.to.width, move.to.height, move.to.offset_x, move.to.offset_y);

    EXPECT_EQ(CameraRegion(), move.to);
    EXPECT_EQ(CachedRegion(), move.to);
    EXPECT_FALSE(capture.Contains("=====================Error - SetROI==================="));
    EXPECT_EQ(Saved("Image Size X"), static_cast<uint32_t>(move.to.width));
    EXPECT_EQ(Saved("Image Offset Y"), static_cast<uint32_t>(move.to.offset_y));
}

constexpr Region kFullSensor{kSensorWidth, kSensorHeight, 0, 0};
constexpr Region kSmallAtTheFarCorner{4, 2, kSensorWidth - 4, kSensorHeight - 2};

INSTANTIATE_TEST_SUITE_P(
    Moves, RegionMoveTest,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(
            RegionMove{"SmallAtTheFarCornerToFull", kSmallAtTheFarCorner, kFullSensor},
            RegionMove{"FullToSmallAtTheFarCorner", kFullSensor, kSmallAtTheFarCorner},
            RegionMove{"FarCornerToNearCorner", kSmallAtTheFarCorner, {4, 2, 0, 0}},
            RegionMove{"NearCornerToFarCorner", {4, 2, 0, 0}, kSmallAtTheFarCorner},
            RegionMove{"WiderBesideASmallerOffset", {640, 480, 640, 544}, {1000, 800, 8, 4}},
            RegionMove{"NarrowerBesideALargerOffset", {1000, 800, 8, 4}, {640, 480, 640, 544}})),
    [](const ::testing::TestParamInfo<std::tuple<bool, RegionMove>>& test) {
        return std::string(std::get<1>(test.param).what) +
               (std::get<0>(test.param) ? "SizeFollowsOffset" : "OffsetFollowsSize");
    });

TEST_F(GeometryTest, FailedRegionWriteLogsSavesNothingAndFollowsTheCamera) {
    card_->AllocateBuffers(2);
    MarkBuffers();
    // Refused at the first write and again when it is tried once more after the others.
    ASSERT_EQ(sim::Control::Fail("J_Node_SetValueInt64", J_ERR_ACCESS_DENIED, 2, kCamera, "Height"),
              J_OK);
    const platform::DebugCapture capture;
    card_->SetROI(640, 480, 8, 0);

    EXPECT_TRUE(capture.Contains("=====================Error - SetROI==================="));
    // Every write is attempted; the cache holds what the camera took, and so do the buffers.
    EXPECT_EQ(CameraRegion(), (Region{640, kSensorHeight, 8, 0}));
    EXPECT_EQ(CachedRegion(), CameraRegion());
    EXPECT_EQ(card_->GetImageSize(), 640 * kSensorHeight);
    EXPECT_FALSE(Saved("Image Size X"));
    EXPECT_FALSE(Saved("Image Offset X"));
    EXPECT_TRUE(BuffersRemade());
    EXPECT_EQ(card_->GetBufferCount(), 2);
}

// Writes that the camera refuses as a whole change nothing: not the cache, not the buffers.
TEST_F(GeometryTest, RegionTheCameraRefusesKeepsTheCacheAndTheBuffers) {
    card_->AllocateBuffers(2);
    MarkBuffers();
    ASSERT_EQ(sim::Control::FailAlways("J_Node_SetValueInt64", J_ERR_ACCESS_DENIED, kCamera), J_OK);
    card_->SetROI(640, 480, 8, 0);
    EXPECT_EQ(CachedRegion(), (Region{kSensorWidth, kSensorHeight, 0, 0}));
    EXPECT_TRUE(BuffersKept());
}

// A camera whose sizes and offsets have coarser steps than the card rounds to (the built-in
// model's offsets and widths step by 8): the host lays out its images as the camera sends them.
TEST(RegionOnCoarseStepsTest, GeometryIsWhatTheCameraHas) {
    const sim::ScopedWorld world;
    CameraDirectory directory;
    CJAICard card(platform::AnsiToUtf16(test::UniqueRegistryPath()), directory);
    card.AllocateBuffers(1);
    const platform::DebugCapture capture;
    card.SetROI(1020, 766, 4, 2);

    EXPECT_TRUE(capture.Contains("=====================Error - SetROI==================="));
    const std::string camera = sim::kDefaultCameraA;
    Region cached{};
    card.GetROI(&cached.width, &cached.height, &cached.offset_x, &cached.offset_y);
    const Region actual{static_cast<int32_t>(sim::Control::GetInt(camera, "Width")),
                        static_cast<int32_t>(sim::Control::GetInt(camera, "Height")),
                        static_cast<int32_t>(sim::Control::GetInt(camera, "OffsetX")),
                        static_cast<int32_t>(sim::Control::GetInt(camera, "OffsetY"))};
    EXPECT_EQ(cached, actual);
    EXPECT_EQ(actual.height, 766);
    EXPECT_EQ(actual.offset_y, 2);
    EXPECT_EQ(card.GetImageSize(), actual.width * actual.height * card.GetBitsPerPixel() / 8);
    card.ForEachRecord(CTripleList::ListId::kFree, [&](CJAIImage& record) {
        EXPECT_EQ(record.data()[0], 0) << "the buffer was made anew";
    });
}

// While the camera sends it keeps its region: the card's region and buffers stay, the images
// go on, and the region can be changed once the grab has stopped.
TEST_F(GeometryTest, RegionWhileGrabbingStaysUntilTheGrabStops) {
    card_->AllocateBuffers(2);
    card_->StartGrab();
    card_->QueueNextBuffer();
    bool waited = false;
    const ImageHeader* held = card_->GetNextImage(waited);
    ASSERT_NE(held, nullptr);
    card_->SetROI(640, 480, 8, 4);
    EXPECT_EQ(CachedRegion(), (Region{kSensorWidth, kSensorHeight, 0, 0}));
    // The held image is still there (the address sanitizer sees a read of a freed one).
    std::vector<uint8_t> image(held->data, held->data + 64);
    EXPECT_EQ(card_->GetBufferCount(), 2);
    card_->ReleaseCurrentImage();
    card_->StopGrab();

    card_->SetROI(640, 480, 8, 4);
    EXPECT_EQ(CachedRegion(), (Region{640, 480, 8, 4}));
    EXPECT_EQ(CameraRegion(), CachedRegion());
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

// The binning, written as the feature writers write a feature: the node, then the geometry
// followed.
void WriteBinning(CJAICard& card, int64_t binning) {
    J_NodeHandle node = nullptr;
    ASSERT_EQ(J_Camera_GetNodeByName(card.camera_handle(), "BinningHorizontal", &node), J_OK);
    ASSERT_EQ(J_Node_SetValueInt64(node, 0, binning), J_OK);
    card.image_geometry().RefreshImageGeometry();
}

std::string CouplingName(bool size_follows_offset) {
    return size_follows_offset ? "SizeFollowsOffset" : "OffsetFollowsSize";
}

// A card on a camera whose sizes' maxima follow the offsets, or whose offsets' maxima follow
// the sizes.
class CouplingTest : public GeometryTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { OpenCard(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Couplings, CouplingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                             return CouplingName(test.param);
                         });

// The binning halves the maximum width: the region follows, and the next request is bounded by
// the new maximum.
TEST_P(CouplingTest, HalvedMaximumWidthResetsTheRegionAndSavesIt) {
    card_->SetROI(800, 480, 100, 10);
    card_->AllocateBuffers(2);
    MarkBuffers();
    WriteBinning(*card_, 2);

    EXPECT_EQ(CachedRegion(), (Region{640, 480, 0, 10}));
    EXPECT_EQ(CameraRegion(), (Region{640, 480, 0, 10}));
    EXPECT_EQ(Saved("Image Size X"), 640u);
    EXPECT_EQ(Saved("Image Offset X"), 0u);
    EXPECT_TRUE(BuffersRemade());

    card_->SetROI(2000, 480, 0, 10);
    EXPECT_EQ(CachedRegion().width, 640);
}

// The binning back to 1 at an offset: the whole sensor again, the region reset to it.
TEST_P(CouplingTest, RestoredMaximumWidthResetsTheRegionToTheWholeSensor) {
    WriteBinning(*card_, 2);
    card_->SetROI(320, 480, 160, 10);
    ASSERT_EQ(CameraRegion(), (Region{320, 480, 160, 10}));
    WriteBinning(*card_, 1);

    EXPECT_EQ(CachedRegion(), (Region{kSensorWidth, 480, 0, 10}));
    EXPECT_EQ(CameraRegion(), CachedRegion());
    EXPECT_EQ(Saved("Image Size X"), static_cast<uint32_t>(kSensorWidth));
    card_->SetROI(2000, 2000, 0, 0);
    EXPECT_EQ(CachedRegion(), (Region{kSensorWidth, kSensorHeight - 2, 0, 0}));
}

// A region away from the sensor's corner, on either coupling.
struct PlacedRegion {
    const char* what;
    Region region;
};

const auto kPlacedRegions = ::testing::Combine(
    ::testing::Bool(),
    ::testing::Values(PlacedRegion{"Moved", {640, 480, 8, 4}},
                      PlacedRegion{"SmallAtTheFarCorner", kSmallAtTheFarCorner},
                      PlacedRegion{"MovedAcrossOnly", {640, kSensorHeight, 8, 0}},
                      PlacedRegion{"MovedDownOnly", {kSensorWidth, 480, 0, 4}}));

std::string PlacedRegionName(const ::testing::TestParamInfo<std::tuple<bool, PlacedRegion>>& test) {
    return std::string(std::get<1>(test.param).what) + CouplingName(std::get<0>(test.param));
}

using PlacedRegionParam = ::testing::WithParamInterface<std::tuple<bool, PlacedRegion>>;

class KeptRegionTest : public GeometryTest, public PlacedRegionParam {
protected:
    void SetUp() override { OpenCard(std::get<0>(GetParam())); }
};

// A feature write that changes no maximum, while the camera lowers a size's maximum beside the
// offset: the region stays, nothing is written or saved, the buffers stay, and the host's
// regions are still bounded by the whole sensor.
TEST_P(KeptRegionTest, FeatureWriteAfterSetRoiKeepsTheRegionAndTheSensorsBounds) {
    const Region& region = std::get<1>(GetParam()).region;
    card_->SetROI(region.width, region.height, region.offset_x, region.offset_y);
    ASSERT_EQ(CameraRegion(), region);
    card_->AllocateBuffers(2);
    MarkBuffers();
    ASSERT_EQ(sim::Control::ResetCalls(), J_OK);
    const platform::DebugCapture capture;
    WriteBinning(*card_, 1);

    EXPECT_EQ(CachedRegion(), region);
    EXPECT_EQ(CameraRegion(), region);
    EXPECT_EQ(sim::Control::Calls("J_Node_SetValueInt64"), 1u) << "the binning's own write only";
    if (!std::get<0>(GetParam())) {
        // Where the maxima are the whole sensor's, no more is read than the maxima and the
        // pixel format.
        EXPECT_EQ(sim::Control::Calls("J_Node_GetValueInt64"), 1u);
        EXPECT_EQ(sim::Control::Calls("J_Node_GetMaxInt64"), 2u);
    }
    EXPECT_EQ(Saved("Image Size X"), static_cast<uint32_t>(region.width));
    EXPECT_EQ(Saved("Image Offset X"), static_cast<uint32_t>(region.offset_x));
    EXPECT_EQ(Saved("Image Offset Y"), static_cast<uint32_t>(region.offset_y));
    EXPECT_TRUE(BuffersKept());
    EXPECT_TRUE(capture.Lines().empty());

    card_->SetROI(2000, 2000, 0, 0);
    EXPECT_EQ(CachedRegion(), (Region{kSensorWidth, kSensorHeight - 2, 0, 0}));
    card_->SetROI(kSensorWidth, kSensorHeight, 0, 0);
    EXPECT_EQ(CameraRegion(), kFullSensor);
    EXPECT_EQ(CachedRegion(), kFullSensor);
}

INSTANTIATE_TEST_SUITE_P(Regions, KeptRegionTest, kPlacedRegions, PlacedRegionName);

// A reading of the camera's region that fails while the sensor's extent is worked out.
struct FailedReading {
    const char* function;
    const char* node;
};

class FailedReadingTest : public GeometryTest, public ::testing::WithParamInterface<FailedReading> {
protected:
    void SetUp() override { OpenCard(true); }
};

// The size's maximum is taken, which never reaches beyond the sensor: the region is what the
// camera then has, and nothing else changes.
TEST_P(FailedReadingTest, TheSizesMaximumBoundsTheRegion) {
    card_->SetROI(640, 480, 8, 4);
    ASSERT_EQ(sim::Control::Fail(GetParam().function, J_ERR_ERROR, 1, kCamera, GetParam().node),
              J_OK);
    WriteBinning(*card_, 1);

    EXPECT_EQ(CachedRegion(), (Region{kSensorWidth - 8, 480, 0, 4}));
    EXPECT_EQ(CameraRegion(), CachedRegion());
    EXPECT_EQ(Saved("Image Size X"), static_cast<uint32_t>(kSensorWidth - 8));
}

INSTANTIATE_TEST_SUITE_P(Readings, FailedReadingTest,
                         ::testing::Values(FailedReading{"J_Node_GetValueInt64", "OffsetX"},
                                           FailedReading{"J_Node_GetMaxInt64", "OffsetX"},
                                           FailedReading{"J_Node_GetValueInt64", "Width"}),
                         [](const ::testing::TestParamInfo<FailedReading>& test) {
                             return std::string(test.param.function + 2) + test.param.node;
                         });

// The camera holds an earlier user's region when the card opens it.
class OpeningRegionTest : public GeometryTest, public PlacedRegionParam {
protected:
    void SetUp() override { OpenCard(std::get<0>(GetParam()), std::get<1>(GetParam()).region); }
};

// The card configures the whole sensor and bounds the host's regions by it.
TEST_P(OpeningRegionTest, CameraOpenedAtAnOffsetIsConfiguredToTheWholeSensor) {
    EXPECT_EQ(CameraRegion(), kFullSensor);
    EXPECT_EQ(CachedRegion(), kFullSensor);
    EXPECT_EQ(card_->GetImageSize(), kSensorWidth * kSensorHeight);

    const platform::DebugCapture capture;
    card_->SetROI(2000, 2000, 0, 0);
    EXPECT_EQ(CachedRegion(), (Region{kSensorWidth, kSensorHeight - 2, 0, 0}));
    const Region far_corner{640, 480, kSensorWidth - 640, kSensorHeight - 480};
    card_->SetROI(far_corner.width, far_corner.height, far_corner.offset_x, far_corner.offset_y);
    EXPECT_EQ(CameraRegion(), far_corner);
    EXPECT_FALSE(capture.Contains("=====================Error - SetROI==================="));
}

INSTANTIATE_TEST_SUITE_P(Regions, OpeningRegionTest, kPlacedRegions, PlacedRegionName);

TEST_F(GeometryTest, RefreshWithNothingChangedWritesNothing) {
    card_->AllocateBuffers(2);
    MarkBuffers();
    ASSERT_EQ(sim::Control::ResetCalls(), J_OK);
    card_->image_geometry().RefreshImageGeometry();

    EXPECT_EQ(sim::Control::Calls("J_Node_SetValueInt64"), 0u);
    EXPECT_FALSE(Saved("Image Size X"));
    EXPECT_TRUE(BuffersKept());
}

}  // namespace
}  // namespace tvn::geometry_test
