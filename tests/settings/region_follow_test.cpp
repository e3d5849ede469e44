#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "settings_test_fixture.h"

namespace tvn::settings_test {
namespace {

using sim::Control;

// A region of interest: width, height, X offset, Y offset.
using Region = std::tuple<int32_t, int32_t, int32_t, int32_t>;

constexpr int32_t kSensorWidth = 1024;
constexpr int32_t kSensorHeight = 768;

// The first built-in camera alone, its sizes' maxima following its offsets or not.
std::string CameraAWorld(bool size_follows_offset) {
    return std::string(R"json({"cameras": [
  {"model": "CM-080GE", "serialNumber": "U305120", "macAddress": "00-0C-DF-04-A1-B2",
   "cameraIds": ["GigE::FD::00-0C-DF-04-A1-B2"],
   "sensor": {"width": 1024, "height": 768, "sizeFollowsOffset": )json") +
           (size_follows_offset ? "true" : "false") + R"json(},
   "features": "builtin",
   "values": {"DeviceModelName": "CM-080GE", "DeviceID": "U305120", "SensorWidth": 1024,
              "SensorHeight": 768, "PixelFormat": "Mono8"}}]})json";
}

// A host's write of an extra feature: the adjustment shown under a name, or a setting by key.
struct HostWrite {
    const char* what;
    const char* adjustment;  // nullptr: the setting of `setting_key`
    LONG setting_key;
    LONG value;
    Region region;   // the region after the write
    Region largest;  // what the largest request gives after it
};

void PrintTo(const HostWrite& write, std::ostream* out) {
    *out << write.what;
}

class RegionFollowTest : public SettingsTest,
                         public ::testing::WithParamInterface<std::tuple<bool, HostWrite>> {
protected:
    void SetUp() override {
        ASSERT_EQ(Control::LoadJson(CameraAWorld(std::get<0>(GetParam()))), J_OK);
        ASSERT_TRUE(LoadCard());
    }

    HRESULT Write(const HostWrite& write) {
        if (write.adjustment == nullptr) return Choose(write.setting_key, write.value);
        for (const Adjustment& adjustment : Adjustments()) {
            if (adjustment.name == write.adjustment) {
                return adjustments_->SetAdjustmentInt(adjustment.key, write.value);
            }
        }
        ADD_FAILURE() << "no adjustment " << write.adjustment;
        return E_FAIL;
    }
    Region CachedRegion() {
        Region region{};
        auto& [width, height, x, y] = region;
        card().GetROI(&width, &height, &x, &y);
        return region;
    }
    static Region CameraRegion() {
        return {static_cast<int32_t>(Control::GetInt(kCameraA, "Width")),
                static_cast<int32_t>(Control::GetInt(kCameraA, "Height")),
                static_cast<int32_t>(Control::GetInt(kCameraA, "OffsetX")),
                static_cast<int32_t>(Control::GetInt(kCameraA, "OffsetY"))};
    }
};

// The region stays where the host put it unless the sensor itself changed, and the host's
// regions stay bounded by the sensor.
TEST_P(RegionFollowTest, AFeatureWriteAfterSetRoiChangesTheRegionOnlyWithTheSensor) {
    const HostWrite& host_write = std::get<1>(GetParam());
    card().SetROI(640, 480, 8, 4);
    ASSERT_EQ(CameraRegion(), (Region{640, 480, 8, 4}));
    EXPECT_EQ(Write(host_write), S_OK);

    EXPECT_EQ(CachedRegion(), host_write.region);
    EXPECT_EQ(CameraRegion(), host_write.region);
    EXPECT_EQ(SavedDword(kSettingsKeyA, "Image Offset X"), 8u);
    card().SetROI(2000, 2000, 0, 0);
    EXPECT_EQ(CachedRegion(), host_write.largest);
    EXPECT_EQ(CameraRegion(), host_write.largest);
}

constexpr Region kLargest{kSensorWidth, kSensorHeight - 2, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    HostWrites, RegionFollowTest,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(
            HostWrite{"BinningUnchanged", "Binning Vertical", -1, 1, {640, 480, 8, 4}, kLargest},
            HostWrite{"BinningHalvesTheHeightOnly",
                      "Binning Vertical",
                      -1,
                      2,
                      {640, kSensorHeight / 2, 8, 0},
                      {kSensorWidth, kSensorHeight / 2 - 2, 0, 0}},
            HostWrite{"BinningModeChosen", nullptr, 22, 1, {640, 480, 8, 4}, kLargest})),
    [](const ::testing::TestParamInfo<std::tuple<bool, HostWrite>>& test) {
        return std::string(std::get<1>(test.param).what) +
               (std::get<0>(test.param) ? "SizeFollowsOffset" : "OffsetFollowsSize");
    });

}  // namespace
}  // namespace tvn::settings_test
