/*
 * Checks setting 0 of a card, the list of cameras, and what choosing another entry does. The tests
 * prepare cameras and saved values, load the card through the fixture, then choose by key and
 * position. A completed switch moves the card's camera, its mark in the shared in-use text and the
 * saved LastCamera together; a refused one leaves all three alone. Refusals still return S_OK, so
 * the outcome is read from that state, from counted SDK calls and from debug lines. Call counts
 * are reset after loading, so that they cover just the choice.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "../inuse/in_use_test_support.h"
#include "camera/in_use_table.h"
#include "platform/debug_output.h"
#include "settings_test_fixture.h"

namespace tvn::settings_test {
namespace {

using CameraList = SettingsTest;
using sim::Control;

TEST_F(CameraList, ListsModelAndSerialOfEveryCameraInTableOrder) {
    ASSERT_TRUE(LoadCard());
    EXPECT_EQ(SettingKeys().front(), 0);
    EXPECT_EQ(SettingName(0), "Camera List");
    EXPECT_EQ(Choices(0),
              (std::vector<Choice>{{0, "CM-080GE [U305120]"}, {1, "CB-140GE [U412733]"}}));
    EXPECT_EQ(Current(0), 0);
}

TEST_F(CameraList, AModelNameThatCannotBeReadGivesAnEmptyText) {
    ASSERT_TRUE(LoadCard());
    // Armed after loading, so the list has to be built again to show the failure; the choice under
    // key 99 comes in between for that.
    ASSERT_EQ(Control::Fail("J_Factory_GetCameraInfo", J_ERR_INVALID_PARAMETER, 1, kCameraA), J_OK);
    ASSERT_EQ(Choose(99, 0), S_OK);
    // The model's part is empty, the space before the bracket stays, and the serial is still read.
    EXPECT_EQ(Choices(0).front(), (Choice{0, " [U305120]"}));
}

// Camera texts are texts, never formats; each read starts with the buffer's whole size.
TEST_F(CameraList, CameraTextsAreListedAndLoggedAsTheyAre) {
    // The serial is longer than the model, so a size left over from reading the model would cut it
    // short.
    ASSERT_EQ(Control::LoadJson(R"json({"cameras": [
      {"model": "M%s%n", "serialNumber": "S%d-A-SERIAL-NUMBER-LONGER-THAN-THE-MODEL",
       "macAddress": "00-11-22-33-44-55", "cameraIds": ["GigE::M"], "features": [
        {"name": "ImageFormatControl", "kind": "category", "features": [
          {"name": "PixelFormat", "kind": "enumeration", "entries": [
            {"name": "Mono8", "value": "0x01080001", "displayName": "100%s%n"}]}]}]}]})json"),
              J_OK);
    // Started before the card is loaded, because the texts are logged during loading.
    platform::DebugCapture capture;
    ASSERT_TRUE(LoadCard());
    const std::string text = "M%s%n [S%d-A-SERIAL-NUMBER-LONGER-THAN-THE-MODEL]";
    EXPECT_EQ(Choices(0), (std::vector<Choice>{{0, text}}));
    EXPECT_TRUE(capture.Contains(text));
    EXPECT_EQ(Choices(1), (std::vector<Choice>{{0, "100%s%n"}}));
    EXPECT_TRUE(capture.Contains("100%s%n"));
}

// "model [serial]" is cut to the 511 characters the list's 512-byte text holds.
TEST_F(CameraList, ALongModelAndSerialAreCutToTheListsText) {
    const std::string model(500, 'M');
    ASSERT_EQ(Control::LoadJson(R"json({"cameras": [{"model": ")json" + model +
                                R"json(", "serialNumber": "SERIAL-NUMBER",
       "macAddress": "00-11-22-33-44-55", "cameraIds": ["GigE::M"], "features": [
        {"name": "ImageFormatControl", "kind": "category", "features": [
          {"name": "PixelFormat", "kind": "enumeration", "entries": [
            {"name": "Mono8", "value": "0x01080001", "displayName": "Mono8"}]}]}]}]})json"),
              J_OK);
    platform::DebugCapture capture;
    ASSERT_TRUE(LoadCard());
    // 500 letters and the 16 characters of the serial part make 516. The cut drops the last 5,
    // closing bracket included.
    const std::string text = (model + " [SERIAL-NUMBER]").substr(0, 511);
    EXPECT_EQ(Choices(0), (std::vector<Choice>{{0, text}}));
    EXPECT_TRUE(capture.Contains(text));
}

TEST_F(CameraList, ASwitchMovesTheCameraTheInUseMarkAndTheLastCamera) {
    ASSERT_TRUE(LoadCard());
    // Allocated before the switch, so the checks below can show that the count of 2 is kept while
    // the image size becomes the new camera's.
    card().AllocateBuffers(2);
    ASSERT_EQ(inuse_test::SharedText(), std::string(kMacA));
    ASSERT_EQ(Choose(0, 1), S_OK);

    EXPECT_STREQ(card().camera_id(), kCameraB);
    EXPECT_EQ(Current(0), 1);
    EXPECT_EQ(inuse_test::SharedText(), std::string(kMacB));
    // The camera is remembered by its MAC address, not by its camera ID or its place in the list.
    EXPECT_EQ(SavedString("JAI\\", "LastCamera"), kMacB);
    EXPECT_EQ(platform::Utf16ToAnsi(card().SettingsKeyPath()),
              registry_path_ + "JAI\\CB-140GE U412733");
    EXPECT_EQ(card().image_geometry().pixel_format(), 0x01080009)
        << "the new camera's configuration";
    EXPECT_EQ(card().GetBufferCount(), 2);
    EXPECT_EQ(card().GetImageSize(), 1392 * 1040);
    EXPECT_EQ(Choices(0).size(), 2u) << "the lists are built for the new camera";

    // The next loading selects the camera switched to.
    grabber_->AttachCard(nullptr);
    auto next = MakeCard();
    EXPECT_STREQ(next->camera_id(), kCameraB);
}

// The switch rebuilds the list that SetCurrentChoice is walking, here into a longer one.
TEST_F(CameraList, ASwitchToACameraWithMoreSettingsLeavesAWholeList) {
    ASSERT_EQ(Control::LoadJson(R"json({"cameras": [
      {"model": "Small", "serialNumber": "1", "macAddress": "00-00-00-00-00-01",
       "cameraIds": ["GigE::small"], "features": [
        {"name": "ImageFormatControl", "kind": "category", "features": [
          {"name": "PixelFormat", "kind": "enumeration", "entries": [
            {"name": "Mono8", "value": "0x01080001"}]}]}]},
      {"model": "Full", "serialNumber": "2", "macAddress": "00-00-00-00-00-02",
       "cameraIds": ["GigE::full"], "features": "builtin"}]})json"),
              J_OK);
    ASSERT_TRUE(LoadCard());
    // The small camera has 2 settings and the full one 17. Comparing the exact keys after the
    // switch would show a lost, repeated or misplaced one.
    ASSERT_EQ(SettingKeys(), (std::vector<LONG>{0, 1}));
    ASSERT_EQ(Choose(0, 1), S_OK);
    EXPECT_STREQ(card().camera_id(), "GigE::full");
    EXPECT_EQ(SettingKeys(),
              (std::vector<LONG>{0, 1, 2, 5, 4, 3, 7, 6, 22, 24, 27, 29, 30, 35, 36, 37, 41}));
}

TEST_F(CameraList, ChoosingTheCurrentCameraReopensNothing) {
    // Saved before loading, so the card starts on the second camera and position 1 is already
    // current.
    Save("JAI\\", "LastCamera", kMacB);
    ASSERT_TRUE(LoadCard());
    ASSERT_EQ(Current(0), 1);
    ASSERT_EQ(Control::ResetCalls(), J_OK);
    ASSERT_EQ(Choose(0, 1), S_OK);
    EXPECT_EQ(Control::Calls("J_Camera_Open"), 0u);
    EXPECT_EQ(Control::Calls("J_Camera_Close"), 0u);
}

TEST_F(CameraList, PositionsOutsideTheListChangeNothing) {
    ASSERT_TRUE(LoadCard());
    ASSERT_EQ(Control::ResetCalls(), J_OK);
    // One below the list, one past its two entries, and the extremes, where arithmetic on the
    // position could overflow.
    for (const LONG position : {-1, 2, INT_MIN, INT_MAX}) {
        ASSERT_EQ(Choose(0, position), S_OK);
        EXPECT_STREQ(card().camera_id(), kCameraA) << position;
    }
    EXPECT_EQ(Control::Calls("J_Camera_Open"), 0u);
}

TEST_F(CameraList, ACameraThatIsHeldElsewhereOrCannotBeOpenedLeavesEverythingAsItWas) {
    ASSERT_TRUE(LoadCard());
    // The in-use text is a parameter because it differs: while another process holds the second
    // camera, both addresses stand in it, one after the other without a separator.
    const auto unchanged = [&](const std::string& in_use) {
        EXPECT_STREQ(card().camera_id(), kCameraA);
        EXPECT_NE(card().camera_handle(), nullptr);
        EXPECT_EQ(Current(0), 0);
        EXPECT_EQ(inuse_test::SharedText(), in_use);
        EXPECT_EQ(SavedString("JAI\\", "LastCamera"), kMacA);
        EXPECT_EQ(Control::GetInt(kCameraA, "Width"), 1024) << "the camera still answers";
    };
    // Another process holds the second camera.
    directory_.SetInUseCamera(kMacB);
    ASSERT_EQ(Choose(0, 1), S_OK);
    unchanged(std::string(kMacA) + kMacB);
    // Freed again, so that the next attempt gets past the in-use check and reaches the failing
    // open.
    directory_.SetUnuseCamera(kMacB);

    ASSERT_EQ(Control::Fail("J_Camera_Open", J_ERR_ACCESS_DENIED, 1, kCameraB), J_OK);
    ASSERT_EQ(Choose(0, 1), S_OK);
    // The second camera's address must not remain in the text after the failed open.
    unchanged(std::string(kMacA));
}

// The table has no room for the new camera's mark: the card keeps its camera, and the one
// opened for the switch is closed again.
TEST_F(CameraList, ACameraThatCannotBeMarkedIsNotSwitchedTo) {
    ASSERT_TRUE(LoadCard());
    camera::InUseTable other;
    other.Attach();
    std::string expected = kMacA;
    for (int i = 0; i < 20; ++i) {
        // 10 + i runs from 10 to 29, always two digits, so all twenty addresses are different and
        // equally long.
        const std::string mac = "00-0C-DF-0F-00-" + std::to_string(10 + i);
        ASSERT_TRUE(other.SetInUse(mac.c_str()));
        expected += mac;
    }
    ASSERT_EQ(Control::ResetCalls(), J_OK);
    ASSERT_EQ(Choose(0, 1), S_OK);
    EXPECT_STREQ(card().camera_id(), kCameraA);
    EXPECT_EQ(Current(0), 0);
    EXPECT_EQ(inuse_test::SharedText(), expected);
    EXPECT_EQ(SavedString("JAI\\", "LastCamera"), kMacA);
    // The new camera is opened before its mark is tried, so the refusal has to close it. The
    // closed one cannot be the old camera, which still answers below.
    EXPECT_EQ(Control::Calls("J_Camera_Open"), 1u);
    EXPECT_EQ(Control::Calls("J_Camera_Close"), 1u);
    EXPECT_EQ(Control::GetInt(kCameraA, "Width"), 1024) << "the camera still answers";
}

TEST_F(CameraList, ASwitchWhileGrabbingIsRefused) {
    ASSERT_TRUE(LoadCard());
    card().AllocateBuffers(3);
    card().StartGrab();
    platform::DebugCapture capture;
    ASSERT_EQ(Choose(0, 1), S_OK);
    // The call returns S_OK, so this line is the visible sign of the refusal.
    EXPECT_TRUE(capture.Contains("JAI GigE- The camera cannot be changed while grabbing"));
    EXPECT_STREQ(card().camera_id(), kCameraA);
    EXPECT_EQ(card().GetBufferCount(), 3);
    card().StopGrab();
    EXPECT_EQ(inuse_test::SharedText(), std::string(kMacA));
}

TEST_F(CameraList, ANewCameraThatCannotBeConfiguredStaysMarkedButIsNotRemembered) {
    ASSERT_TRUE(LoadCard());
    // The failure is tied to the second camera's PixelFormat, so the first still loads and the
    // switch fails only after the new camera is open.
    ASSERT_EQ(Control::FailAlways("J_Camera_GetNodeByName", J_ERR_NODE_NOT_FOUND, kCameraB,
                                  "PixelFormat"),
              J_OK);
#if defined(__MINGW32__)
    // Clears the thread's error object, so the one read below comes from this call.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Choose(0, 1), DISP_E_EXCEPTION);
    com::ComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, error.Receive()), S_OK);
    com::ScopedBstr description;
    error->GetDescription(description.Receive());
    EXPECT_EQ(com::BstrToU16String(description.Get()), u"Fail to initialize camera!");
#else
    // The text is thrown as a const char*, so a handler for std::exception would not catch it.
    try {
        Choose(0, 1);
        ADD_FAILURE() << "the text passes out of the call";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Fail to initialize camera!");
    }
#endif
    // The switch itself has happened and the mark has moved, but LastCamera still names the first
    // camera, because it is saved only once the configuration succeeds.
    EXPECT_STREQ(card().camera_id(), kCameraB);
    EXPECT_EQ(inuse_test::SharedText(), std::string(kMacB));
    EXPECT_EQ(SavedString("JAI\\", "LastCamera"), kMacA);
    // The card gives back what it marked.
    grabber_->AttachCard(nullptr);
    EXPECT_EQ(inuse_test::SharedText(), "");
}

}  // namespace
}  // namespace tvn::settings_test
