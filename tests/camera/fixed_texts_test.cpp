// The texts a host, its user or another build of the module sees, byte for byte: hosts and
// log tools match the errors, and the registry values are shared with other builds. A change
// here is a change of the system's contract, typos included, never a clean-up.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "camera/camera_texts.h"
#include "settings/fixed_adjustments.h"
#include "settings/mode_settings.h"
#include "settings/settings_texts.h"

namespace tvn::camera_test {
namespace {

struct FixedText {
    std::string_view used;
    std::string_view exact;
};

class FixedTexts : public testing::TestWithParam<FixedText> {};

TEST_P(FixedTexts, AreTheExactOnes) {
    EXPECT_EQ(GetParam().used, GetParam().exact);
}

namespace camera = tvn::camera::texts;
namespace settings = tvn::settings::texts;

INSTANTIATE_TEST_SUITE_P(
    Camera, FixedTexts,
    testing::Values(FixedText{camera::kFactoryFailed, "JAI Factory Initializztion Failed!"},
                    FixedText{camera::kNoFreeCamera, "Could not find any free camera!"},
                    FixedText{camera::kCameraNotInitialised, "Fail to initialize camera!"},
                    FixedText{camera::kInUseTableFailed, "Failed to create Share memory."},
                    FixedText{camera::kSubKey, "JAI\\"},
                    FixedText{camera::kLastCameraValue, "LastCamera"},
                    FixedText{camera::kAddFeatureValue, "AddFeature"}));

// The camera lines' names as the host's I/O module lists them, and their debug messages.
INSTANTIATE_TEST_SUITE_P(
    CameraLines, FixedTexts,
    testing::Values(FixedText{camera::kModuleName, "Jai"},
                    FixedText{camera::kFirstInputName, "Input 0"},
                    FixedText{camera::kSecondInputName, "Input 1"},
                    FixedText{camera::kLineNodeNotRead, "Fail to read Node %s %d"},
                    FixedText{camera::kLineValueNotRead, "Fail to Pin %s %d"},
                    FixedText{camera::kLineStateNotRead,
                              "WARNING! CJAICard::GetInputLineState() - Add code to get the line "
                              "state\n"}));

INSTANTIATE_TEST_SUITE_P(Settings, FixedTexts,
                         testing::Values(FixedText{settings::kOffsetXValue, "Image Offset X"},
                                         FixedText{settings::kOffsetYValue, "Image Offset Y"},
                                         FixedText{settings::kWidthValue, "Image Size X"},
                                         FixedText{settings::kHeightValue, "Image Size Y"},
                                         FixedText{settings::kImageFormatValue, "ImageFormat"}));

// The image geometry's debug messages.
INSTANTIATE_TEST_SUITE_P(
    ImageGeometry, FixedTexts,
    testing::Values(FixedText{settings::kSetRegionFailed,
                              "=====================Error - SetROI==================="},
                    FixedText{settings::kPixelFormatMessage, "PixelFormat = %d"},
                    FixedText{settings::kSetImageFormatFailed,
                              "=================SetImageFormatSetting Error %d"}));

TEST(FixedTexts, TheFixedSettingsNamesAreTheExactOnes) {
    EXPECT_EQ(std::u16string_view(settings::kCameraListName), u"Camera List");
    EXPECT_EQ(std::u16string_view(settings::kImageFormatName), u"Image Format");
    EXPECT_EQ(std::u16string_view(settings::kTrueChoice), u"True");
    EXPECT_EQ(std::u16string_view(settings::kFalseChoice), u"False");
}

// The camera lines' names as the host's input support lists them, and the level names.
TEST(FixedTexts, TheLineNamesAreTheExactOnes) {
    EXPECT_EQ(std::u16string_view(camera::kInputSupportName), u"JAI");
    EXPECT_EQ(std::u16string_view(camera::kSourceName), u"JAI");
    EXPECT_EQ(std::u16string_view(camera::kFirstLineName), u"GPIO1");
    EXPECT_EQ(std::u16string_view(camera::kSecondLineName), u"GPIO2");
    EXPECT_EQ(std::u16string_view(camera::kLevelLowName), u"Level Low");
    EXPECT_EQ(std::u16string_view(camera::kLevelHighName), u"Level High");
}

// Key, node (also the saved name) and shown name of every mode setting.
TEST(FixedTexts, TheModeSettingsAreTheExactOnes) {
    const std::string expected[][3] = {
        {"2", "AcquisitionFrameRateRaw", "Frame Rate"},
        {"5", "PresetShutter", "Preset Shutter"},
        {"4", "ShutterMode", "Shutter Mode"},
        {"3", "ExposureMode", "Exposure Mode"},
        {"7", "Smearless", "Smearless"},
        {"6", "Accumulation", "Accumulation"},
    };
    ASSERT_EQ(kModeSettingRows.size(), std::size(expected));
    for (size_t i = 0; i < kModeSettingRows.size(); ++i) {
        const ModeSettingRow& row = kModeSettingRows[i];
        EXPECT_EQ(std::to_string(row.key), expected[i][0]);
        EXPECT_EQ(row.node, expected[i][1]);
        EXPECT_EQ(row.shown_name, expected[i][2]);
    }
}

TEST(FixedTexts, TheFixedAdjustmentsAreTheExactOnes) {
    struct Expected {
        int32_t key;
        const char* node;
        std::u16string_view shown;
        const char* saved;
        const char* message;
    };
    const Expected expected[] = {
        {8, "GevSCPSPacketSize", u"Packet Size", "PacketSize", "=================PacketSize Error"},
        {9, "PacketDelay", u"Packet Delay", "PacketDelay", "=================Packet Delay Error"},
        {10, "ExposureTimeRaw", u"Exposure Time", "ExposureTime",
         "=================ExposureTime Error"},
        {11, "ExposureTimeAbs", u"Exposure Time (us)", "ExposureTimeAbs",
         "=================ExposureTime Error"},
    };
    ASSERT_EQ(kFixedAdjustmentRows.size(), std::size(expected));
    for (size_t i = 0; i < kFixedAdjustmentRows.size(); ++i) {
        const FixedAdjustmentRow& row = kFixedAdjustmentRows[i];
        EXPECT_EQ(row.key, expected[i].key);
        EXPECT_EQ(std::string_view(row.node), expected[i].node);
        EXPECT_EQ(std::u16string_view(row.shown_name), expected[i].shown);
        EXPECT_EQ(std::string_view(row.saved_name), expected[i].saved);
        EXPECT_EQ(std::string_view(row.message), expected[i].message);
    }
}

}  // namespace
}  // namespace tvn::camera_test
