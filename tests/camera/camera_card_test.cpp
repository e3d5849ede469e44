/*
 * Builds cards on simulated cameras and checks what a new card reports: its region of interest,
 * its settings key and the camera texts it logs. Each test prepares the simulated camera first and
 * only then calls MakeCard, because the card takes its camera, and the values checked here, during
 * construction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera_test_fixture.h"
#include "platform/debug_output.h"

namespace tvn::camera_test {
namespace {

using CameraCardTest = CameraTest;

TEST_F(CameraCardTest, RoiRightAfterConstructionIsTheFullSensor) {
    // Width 64 and offset 16 leave the camera on a partial region, so the checks below fail if
    // construction merely keeps what it finds.
    ASSERT_EQ(sim::Control::SetInt(sim::kDefaultCameraA, "Width", 64), J_OK);
    ASSERT_EQ(sim::Control::SetInt(sim::kDefaultCameraA, "OffsetX", 16), J_OK);
    auto card = MakeCard();
    ASSERT_STREQ(card->camera_id(), sim::kDefaultCameraA);

    // The offsets start at -1, so a GetROI that leaves them untouched cannot pass for the expected
    // 0.
    int32_t width = 0, height = 0, offset_x = -1, offset_y = -1;
    card->GetROI(&width, &height, &offset_x, &offset_y);
    EXPECT_GT(width, 64);
    EXPECT_EQ(width, sim::Control::GetInt(sim::kDefaultCameraA, "Width"));
    EXPECT_EQ(height, sim::Control::GetInt(sim::kDefaultCameraA, "Height"));
    EXPECT_EQ(offset_x, 0);
    EXPECT_EQ(offset_y, 0);
    EXPECT_EQ(sim::Control::GetInt(sim::kDefaultCameraA, "OffsetX"), 0);
}

TEST_F(CameraCardTest, SettingsKeyIsBaseJaiModelBlankSerial) {
    ASSERT_EQ(sim::Control::LoadJson(kOneCameraTwoIds), J_OK);
    auto card = MakeCard();
    EXPECT_EQ(platform::Utf16ToAnsi(card->SettingsKeyPath()), registry_path_ + "JAI\\M1 S2");
}

// Texts from the camera are written as texts, never read as formats.
TEST_F(CameraCardTest, CameraTextsWithFormatDirectivesAreLoggedAsTheyAre) {
    ASSERT_EQ(sim::Control::LoadJson(R"json({"cameras": [
      {"model": "M%s%n", "serialNumber": "S%d", "macAddress": "00-11-22-33-44-%s",
       "cameraIds": ["GigE::%s%n%s"], "features": "builtin"}]})json"),
              J_OK);
    platform::DebugCapture capture;
    auto card = MakeCard();

    EXPECT_STREQ(card->camera_id(), "GigE::%s%n%s");
    EXPECT_EQ(platform::Utf16ToAnsi(card->SettingsKeyPath()), registry_path_ + "JAI\\M%s%n S%d");
    const std::vector<std::string> lines = capture.Lines();
    const auto logged = [&](const std::string& text) {
        // rfind(text, 0) looks at position 0 only, so this is a prefix test: the logged line may
        // go on after the camera ID.
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(text, 0) == 0; });
    };
    EXPECT_TRUE(logged("JAI GigE- Current camera ID: GigE::%s%n%s"));
    EXPECT_TRUE(capture.Contains("00-11-22-33-44-%s"));
}

}  // namespace
}  // namespace tvn::camera_test
