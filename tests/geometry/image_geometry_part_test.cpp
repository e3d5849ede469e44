// The image geometry alone over the simulated camera's nodes and a settings store, without a
// card, camera selection or grabber: what it caches, saves and tells its buffers' owner, and
// what its readers on other threads see while it changes.

#include "settings/image_geometry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../settings/simulated_nodes.h"
#include "geometry_test_fixture.h"
#include "platform/debug_output.h"
#include "sdk/sdk_test_support.h"

namespace tvn::geometry_test {
namespace {

using sim::Control;

// A store that records the names of the values it saves, in order.
class RecordingStore final : public SettingsStore {
public:
    void WriteRegistryDword(uint32_t value, std::string_view name) override {
        saved.emplace_back(std::string(name) + "=" + std::to_string(value));
    }
    std::vector<std::string> saved;
};

class ImageGeometryPartTest : public ::testing::Test {
protected:
    ImageGeometryPartTest() {
        // As a camera's opening leaves it: the whole sensor, nothing saved or remade.
        EXPECT_TRUE(geometry_.ApplyDefaultGeometry());
    }

    static Region Of(const ImageGeometry::Region& region) {
        return {region.width, region.height, region.offset_x, region.offset_y};
    }
    Region Cached() const { return Of(geometry_.region()); }
    void Set(const Region& region) {
        geometry_.SetROI(region.width, region.height, region.offset_x, region.offset_y);
    }

    sim::ScopedWorld world_;
    bool loaded_ = Control::LoadJson(GeometryWorld()) == J_OK;
    sim::test::Factory factory_;
    sim::test::Camera camera_{factory_, kCamera};
    settings_test::SimulatedNodes nodes_{camera_.get()};
    RecordingStore store_;
    // The image size each remaking of the buffers found.
    std::vector<int64_t> remade_at_;
    ImageGeometry geometry_{nodes_, store_,
                            [this] { remade_at_.push_back(geometry_.GetImageBytes()); }};
};

TEST_F(ImageGeometryPartTest, OpensAtTheWholeSensorAndNeedsAPixelFormat) {
    ASSERT_TRUE(loaded_);
    EXPECT_EQ(Cached(), (Region{kSensorWidth, kSensorHeight, 0, 0}));
    EXPECT_EQ(CameraRegion(), Cached());
    EXPECT_EQ(geometry_.pixel_format(), 0x01080001) << "Mono8";
    EXPECT_EQ(geometry_.GetImageBytes(), int64_t{kSensorWidth} * kSensorHeight);
    EXPECT_TRUE(store_.saved.empty());
    EXPECT_TRUE(remade_at_.empty()) << "the opening makes the buffers itself";

    ASSERT_EQ(
        Control::FailAlways("J_Camera_GetNodeByName", J_ERR_NODE_NOT_FOUND, "", "PixelFormat"),
        J_OK);
    EXPECT_FALSE(geometry_.ApplyDefaultGeometry());
}

TEST_F(ImageGeometryPartTest, ARegionTakenIsCachedSavedInOrderAndTheBuffersRemadeAtItsSize) {
    Set({643, 481, 8, 4});
    EXPECT_EQ(Cached(), (Region{640, 480, 8, 4}));
    EXPECT_EQ(CameraRegion(), Cached());
    EXPECT_EQ(store_.saved, (std::vector<std::string>{"Image Offset X=8", "Image Offset Y=4",
                                                      "Image Size X=640", "Image Size Y=480"}));
    EXPECT_EQ(remade_at_, std::vector<int64_t>{int64_t{640} * 480});
}

// A refused write is logged and nothing is saved; the cache is what the camera kept, and the
// buffers are remade only when that changed.
TEST_F(ImageGeometryPartTest, ARefusedRegionIsLoggedAndTheCacheIsWhatTheCameraKept) {
    const struct {
        const char* what;
        const char* refused_node;
        Region kept;
        std::vector<int64_t> remade_at;
    } cases[] = {
        {"HeightTaken", "Width", {kSensorWidth, 480, 0, 0}, {int64_t{kSensorWidth} * 480}},
        {"NothingTaken", nullptr, {kSensorWidth, kSensorHeight, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(geometry_.ApplyDefaultGeometry());
        remade_at_.clear();
        store_.saved.clear();
        ASSERT_EQ(Control::FailAlways("J_Node_SetValueInt64", J_ERR_INVALID_PARAMETER, "",
                                      c.refused_node != nullptr ? c.refused_node : ""),
                  J_OK);
        const platform::DebugCapture capture;
        Set({640, 480, 0, 0});
        EXPECT_TRUE(capture.Contains("=====================Error - SetROI==================="));
        EXPECT_EQ(Cached(), c.kept);
        EXPECT_EQ(CameraRegion(), c.kept);
        EXPECT_TRUE(store_.saved.empty());
        EXPECT_EQ(remade_at_, c.remade_at);
        ASSERT_EQ(Control::ClearFailures(), J_OK);
    }
}

TEST_F(ImageGeometryPartTest, FollowsABinnedSensorOnceAndSavesTheRegion) {
    ASSERT_EQ(camera_.SetInt("BinningHorizontal", 2), J_OK);
    geometry_.RefreshImageGeometry();
    EXPECT_EQ(Cached(), (Region{kSensorWidth / 2, kSensorHeight, 0, 0}));
    EXPECT_EQ(CameraRegion(), Cached());
    EXPECT_EQ(store_.saved, (std::vector<std::string>{"Image Offset X=0", "Image Offset Y=0",
                                                      "Image Size X=640", "Image Size Y=1024"}));
    EXPECT_EQ(remade_at_, std::vector<int64_t>{int64_t{kSensorWidth / 2} * kSensorHeight});

    geometry_.RefreshImageGeometry();
    EXPECT_EQ(remade_at_.size(), 1u) << "nothing changed since";
}

TEST_F(ImageGeometryPartTest, TheImageFormatSettingChangesTheFormatAndTheImageSize) {
    const int32_t mono16 = PositionOf("Mono16");
    geometry_.SetImageFormatSetting(mono16);
    EXPECT_EQ(geometry_.pixel_format(), 0x01100007);
    EXPECT_EQ(geometry_.GetImageFormatSetting(), mono16);
    EXPECT_EQ(geometry_.GetBitsPerPixel(), 16);
    EXPECT_EQ(remade_at_, std::vector<int64_t>{int64_t{kSensorWidth} * kSensorHeight * 2});
    EXPECT_EQ(store_.saved, std::vector<std::string>{"ImageFormat=" + std::to_string(mono16)})
        << "the position, not the value";

    geometry_.SetImageFormatSetting(mono16);
    geometry_.SetImageFormatSetting(-1);
    EXPECT_EQ(remade_at_.size(), 1u) << "the same format, or no entry, changes nothing";
}

// One thread moves the region between two regions while another reads it: every read is one
// whole region with its own image size, never a mix of the two.
TEST_F(ImageGeometryPartTest, AReaderOnAnotherThreadSeesOnlyWholeRegions) {
    constexpr Region kSmall{640, 480, 8, 4};
    constexpr Region kWhole{kSensorWidth, kSensorHeight, 0, 0};
    const auto bytes_of = [](const Region& region) {
        return int64_t{region.width} * region.height;  // Mono8
    };
    std::atomic<bool> done{false};
    std::vector<std::string> torn;
    std::thread reader([&] {
        while (!done.load()) {
            const Region seen = Cached();
            if (seen != kSmall && seen != kWhole) {
                torn.push_back(std::to_string(seen.width) + "x" + std::to_string(seen.height));
            }
            const int64_t bytes = geometry_.GetImageBytes();
            if (bytes != bytes_of(kSmall) && bytes != bytes_of(kWhole)) {
                torn.push_back(std::to_string(bytes) + " bytes");
            }
        }
    });
    for (int round = 0; round < 100; ++round) {
        Set(round % 2 == 0 ? kSmall : kWhole);
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, std::vector<std::string>{});
    EXPECT_EQ(remade_at_.size(), 100u);
}

}  // namespace
}  // namespace tvn::geometry_test
