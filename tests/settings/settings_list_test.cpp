/*
 * Checks what a host sees and changes through the settings and adjustments interfaces of a loaded
 * card. A typical case loads the card, alters the simulated camera or makes one of its calls fail,
 * and then makes a choice. The outcome is looked for in the lists, in the camera's node and in the
 * saved registry value, since these can differ. The lists are a snapshot: a changed access mode
 * shows in them only after a load or a choice has rebuilt them. Choices that are refused or that
 * name no setting still return S_OK, so those cases judge by the state left behind and not by the
 * result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "settings_test_fixture.h"

namespace tvn::settings_test {
namespace {

using SettingsList = SettingsTest;
using sim::Control;

// The fixed settings followed by the extra features that are settings: the default Binning
// Mode, then the enumerations and booleans of the analogue, LUT and digital I/O categories.
const std::vector<LONG> kEveryModeKeys{0, 1, 2, 5, 4, 3, 7, 6, 22, 24, 27, 29, 30, 35, 36, 37, 41};

TEST_F(SettingsList, ListsEveryModeSettingInItsOrderWithItsName) {
    ASSERT_TRUE(LoadCard());
    // The whole list is compared, so an extra, missing or moved key fails. The order is not that
    // of the numbers: 5, 4, 3 and then 7, 6.
    EXPECT_EQ(SettingKeys(), kEveryModeKeys);
    const std::vector<std::pair<LONG, std::string>> names{
        {0, "Camera List"},    {1, "Image Format"}, {2, "Frame Rate"},
        {5, "Preset Shutter"}, {4, "Shutter Mode"}, {3, "Exposure Mode"},
        {7, "Smearless"},      {6, "Accumulation"}, {22, "Binning Mode"}};
    for (const auto& [key, name] : names) EXPECT_EQ(SettingName(key), name) << key;
    EXPECT_EQ(Choices(3),
              (std::vector<Choice>{
                  {0, "Off"}, {1, "Timed"}, {2, "Edge Pre-select"}, {3, "Pulse Width Control"}}));
    EXPECT_EQ(Current(3), 1) << "ExposureMode starts at Timed";
    EXPECT_EQ(Current(2), 0);
}

// The access mode given to one node before loading, and the complete list of keys expected
// afterwards, not the key that goes missing.
struct ModeAccessCase {
    const char* node;
    uint32_t access;
    std::vector<LONG> keys;
};

class SettingsModeAccess : public SettingsTest,
                           public ::testing::WithParamInterface<ModeAccessCase> {};

TEST_P(SettingsModeAccess, AModeNodeThatIsNotReadWriteIsLeftOutAndTheOthersKeepTheirKeys) {
    // Set before the load, because loading builds the lists. Set later, it would not show until a
    // choice rebuilt them.
    ASSERT_EQ(Control::SetAccessMode(kCameraA, GetParam().node, GetParam().access), J_OK);
    ASSERT_TRUE(LoadCard());
    EXPECT_EQ(SettingKeys(), GetParam().keys);
}

// Read-only, write-only and not available each take out just the key of the node concerned: 4, 6
// and 2 in turn. The other keys do not close up, so a host may go on using them as fixed numbers.
INSTANTIATE_TEST_SUITE_P(
    Modes, SettingsModeAccess,
    ::testing::Values(ModeAccessCase{"ShutterMode",
                                     J_ACCESS_READ_ONLY,
                                     {0, 1, 2, 5, 3, 7, 6, 22, 24, 27, 29, 30, 35, 36, 37, 41}},
                      ModeAccessCase{"Accumulation",
                                     J_ACCESS_WRITE_ONLY,
                                     {0, 1, 2, 5, 4, 3, 7, 22, 24, 27, 29, 30, 35, 36, 37, 41}},
                      ModeAccessCase{"AcquisitionFrameRateRaw",
                                     J_ACCESS_NOT_AVAILABLE,
                                     {0, 1, 5, 4, 3, 7, 6, 22, 24, 27, 29, 30, 35, 36, 37, 41}},
                      // The pixel format's access mode is not asked.
                      ModeAccessCase{
                          "PixelFormat",
                          J_ACCESS_READ_ONLY,
                          {0, 1, 2, 5, 4, 3, 7, 6, 22, 24, 27, 29, 30, 35, 36, 37, 41}}));

TEST_F(SettingsList, AnEntryWhoseDisplayNameCannotBeReadLeavesAGap) {
    ASSERT_TRUE(LoadCard());
    // The second and fourth entries of the preset shutter node.
    ASSERT_EQ(
        Control::Fail("J_Node_GetDisplayName", J_ERR_NODE_NOT_FOUND, 1, kCameraA, "PresetShutter"),
        J_OK);
    ASSERT_EQ(Choose(99, 0), S_OK);  // any change rebuilds the lists
    // Seven choices running from 1 to 7 mean that position 0 is the one lost. The rest are not
    // renumbered, so choosing 1 still means the entry shown as 1/60 s.
    const std::vector<Choice> choices = Choices(5);
    ASSERT_EQ(choices.size(), 7u);
    EXPECT_EQ(choices.front(), (Choice{1, "1/60 s"}));
    EXPECT_EQ(choices.back(), (Choice{7, "1/4000 s"}));
}

TEST_F(SettingsList, ChoosingAModeReachesTheCameraSavesThePositionAndRebuildsEveryList) {
    ASSERT_TRUE(LoadCard());
    // A change the lists do not follow until they are rebuilt.
    ASSERT_EQ(Control::SetAccessMode(kCameraA, "ShutterMode", J_ACCESS_READ_ONLY), J_OK);
    ASSERT_EQ(Control::SetAccessMode(kCameraA, "PacketDelay", J_ACCESS_READ_ONLY), J_OK);
    // ShutterMode is already read-only here, yet its key 4 is still listed. This shows that the
    // later change comes from the choice and not from the access mode alone.
    ASSERT_EQ(SettingKeys(), kEveryModeKeys);

    // Position 3 is written as the entry's value 4 but saved as 3. The same choice, though it
    // concerns the frame rate, also drops the shutter mode from the settings and the packet delay
    // from the adjustments.
    ASSERT_EQ(Choose(2, 3), S_OK);
    EXPECT_EQ(Control::GetInt(kCameraA, "AcquisitionFrameRateRaw"), 4) << "the fourth entry";
    EXPECT_EQ(SavedDword(kSettingsKeyA, "AcquisitionFrameRateRaw"), 3u);
    EXPECT_EQ(Current(2), 3);
    EXPECT_EQ(SettingKeys(),
              (std::vector<LONG>{0, 1, 2, 5, 3, 7, 6, 22, 24, 27, 29, 30, 35, 36, 37, 41}));
    EXPECT_EQ(AdjustmentKeys(),
              (std::vector<LONG>{8, 10, 11, 21, 23, 25, 26, 28, 31, 32, 33, 34, 40, 42, 43}));
}

TEST_F(SettingsList, AKeyThatNoSettingHasStillRebuildsTheLists) {
    ASSERT_TRUE(LoadCard());
    // Key 8 belongs to an adjustment, so it is as unknown to the settings as 99 or the negative
    // keys.
    for (const LONG key : {8, 99, -1, INT_MIN}) {
        // Smearless is taken away and given back for each key. Both rebuilds must be seen, and the
        // next key starts from the full list again.
        ASSERT_EQ(Control::SetAccessMode(kCameraA, "Smearless", J_ACCESS_READ_ONLY), J_OK);
        ASSERT_EQ(Choose(key, 1), S_OK);
        EXPECT_FALSE(SettingName(7)) << key;
        ASSERT_EQ(Control::SetAccessMode(kCameraA, "Smearless", J_ACCESS_READ_WRITE), J_OK);
        ASSERT_EQ(Choose(key, 1), S_OK);
        EXPECT_TRUE(SettingName(7)) << key;
    }
}

TEST_F(SettingsList, WhileSavedSettingsAreAppliedAModeChangeReachesTheCameraButIsNotSaved) {
    ASSERT_TRUE(LoadCard());
    // Two kinds of setting are tried under the flag: a mode saved under its node's name, and the
    // image format, whose node is PixelFormat but whose saved name is ImageFormat.
    card().set_settings_loading(true);
    ASSERT_EQ(Choose(3, 2), S_OK);
    ASSERT_EQ(Choose(1, 2), S_OK);
    card().set_settings_loading(false);
    EXPECT_EQ(Control::GetInt(kCameraA, "ExposureMode"), 2);
    EXPECT_EQ(Control::GetInt(kCameraA, "PixelFormat"), 0x01100005);
    EXPECT_FALSE(SavedDword(kSettingsKeyA, "ExposureMode"));
    EXPECT_FALSE(SavedDword(kSettingsKeyA, "ImageFormat"));
}

TEST_F(SettingsList, ARejectedModeValueIsReportedNotSavedAndTheCallSucceeds) {
    ASSERT_TRUE(LoadCard());
    // The failure is set up after the load, so that it meets the choice below and not a write made
    // while loading.
    ASSERT_EQ(Control::Fail("J_Node_SetValueInt64", J_ERR_OUT_OF_RANGE, 1, kCameraA, "Smearless"),
              J_OK);
    platform::DebugCapture capture;
    // The host gets S_OK even though the camera refused the value. Only the debug line, with the
    // node, the position and the error number, tells of the refusal.
    ASSERT_EQ(Choose(7, 1), S_OK);
    EXPECT_TRUE(capture.Contains("JAI - GigE Smearless Set 1 Error :" +
                                 std::to_string(J_ERR_OUT_OF_RANGE)));
    EXPECT_EQ(Control::GetInt(kCameraA, "Smearless"), 0);
    EXPECT_FALSE(SavedDword(kSettingsKeyA, "Smearless"));
    EXPECT_EQ(SettingKeys(), kEveryModeKeys);
}

TEST_F(SettingsList, PositionsOutsideAModesEntriesChangeNothing) {
    ASSERT_TRUE(LoadCard());
    // The exposure mode has four entries, 0 to 3, so -1 and 4 are the nearest positions outside.
    // The two extremes would expose a position that is narrowed or added to before it is checked.
    for (const LONG position : {-1, 4, INT_MIN, INT_MAX}) {
        ASSERT_EQ(Choose(3, position), S_OK);
        EXPECT_EQ(Control::GetInt(kCameraA, "ExposureMode"), 1) << position;
        EXPECT_FALSE(SavedDword(kSettingsKeyA, "ExposureMode")) << position;
    }
}

TEST_F(SettingsList, AModeValueMatchingNoEntryReadsAsZero) {
    ASSERT_TRUE(LoadCard());
    // The 1 read first makes the 0 below meaningful. With no entry value readable, the node's
    // value matches nothing and the answer is the same 0 that the first entry, Off, would give.
    ASSERT_EQ(Current(3), 1);
    ASSERT_EQ(Control::FailAlways("J_Node_GetEnumEntryValue", J_ERR_NODE_NOT_FOUND, kCameraA,
                                  "ExposureMode"),
              J_OK);
    EXPECT_EQ(Current(3), 0);
}

TEST_F(SettingsList, TheImageFormatChangeMakesTheImageSizeAndBuffersFollow) {
    ASSERT_TRUE(LoadCard());
    card().AllocateBuffers(3);
    // Taken before the choice, as the size follows the format: Mono 12 needs two bytes a pixel
    // where Mono 8 needs one. The three buffers must then be there again at the new size.
    const int32_t mono8_bytes = card().GetImageSize();
    ASSERT_EQ(Choices(1).at(2), (Choice{2, "Mono 12"}));
    ASSERT_EQ(Choose(1, 2), S_OK);
    EXPECT_EQ(Control::GetInt(kCameraA, "PixelFormat"), 0x01100005);
    EXPECT_EQ(card().image_geometry().pixel_format(), 0x01100005);
    EXPECT_EQ(card().GetImageSize(), 2 * mono8_bytes);
    EXPECT_EQ(card().GetBufferCount(), 3);
    EXPECT_EQ(Current(1), 2);
    EXPECT_EQ(SavedDword(kSettingsKeyA, "ImageFormat"), 2u);
    EXPECT_EQ(SettingKeys(), kEveryModeKeys) << "the extra features keep their keys";
}

TEST_F(SettingsList, InfoOutsideTheListsLeavesTheOutputsAlone) {
    ASSERT_TRUE(LoadCard());
    // The count is the first position past the end, as valid positions run from 0 to count - 1.
    const LONG count = static_cast<LONG>(SettingKeys().size());
    for (const LONG position : std::initializer_list<LONG>{-1, count, INT_MIN, INT_MAX}) {
        // 1234 and 5678 are marks that no call should touch. S_OK alone does not tell the host
        // that an entry was found.
        LONG key = 1234;
        com::ScopedBstr name(u"kept");
        ASSERT_EQ(settings_->GetSettingInfo(position, name.Receive(), &key), S_OK);
        EXPECT_EQ(key, 1234) << position;
        LONG value = 5678;
        ASSERT_EQ(settings_->GetChoiceInfo(3, position, name.Receive(), &value), S_OK);
        EXPECT_EQ(value, 5678) << position;
    }
    for (const LONG key : {-1, 8, 21, 99, INT_MIN}) {
        // Starts at -1 to prove that the call writes a 0 for an unknown key, unlike the info
        // calls, which leave their outputs as they were.
        LONG count_of_key = -1;
        ASSERT_EQ(settings_->GetChoiceCount(key, &count_of_key), S_OK);
        EXPECT_EQ(count_of_key, 0) << key;
        EXPECT_EQ(Current(key), 0) << key;
        LONG value = 5678;
        com::ScopedBstr name;
        ASSERT_EQ(settings_->GetChoiceInfo(key, 0, name.Receive(), &value), S_OK);
        EXPECT_EQ(value, 5678) << key;
    }
}

// The card is not loaded here. Keys 0 and 8 exist once it is, so E_FAIL comes from the missing
// load; an unknown key on a loaded card gives S_OK instead. Only the results are checked, which is
// why the same variables serve for several outputs.
TEST_F(SettingsList, EveryMethodOfBothInterfacesFailsBeforeLoad) {
    LONG value = 0;
    double number = 0.0;
    com::ScopedBstr name;
    EXPECT_EQ(settings_->GetSettingCount(&value), E_FAIL);
    EXPECT_EQ(settings_->GetChoiceCount(0, &value), E_FAIL);
    EXPECT_EQ(settings_->GetSettingInfo(0, name.Receive(), &value), E_FAIL);
    EXPECT_EQ(settings_->GetChoiceInfo(0, 0, name.Receive(), &value), E_FAIL);
    EXPECT_EQ(settings_->GetCurrentChoice(0, &value), E_FAIL);
    EXPECT_EQ(settings_->SetCurrentChoice(0, 0), E_FAIL);
    LONG a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
    EXPECT_EQ(adjustments_->GetAdjustmentCount(&value), E_FAIL);
    EXPECT_EQ(adjustments_->GetAdjustmentInfo(0, &a, name.Receive(), &b, &c, &number, &number, &d,
                                              &e, &f, &g, &value),
              E_FAIL);
    EXPECT_EQ(adjustments_->GetAdjustmentInt(8, &value), E_FAIL);
    EXPECT_EQ(adjustments_->SetAdjustmentInt(8, 1), E_FAIL);
    EXPECT_EQ(adjustments_->GetAdjustmentDouble(8, &number), E_FAIL);
    EXPECT_EQ(adjustments_->SetAdjustmentDouble(8, 1.0), E_FAIL);
    EXPECT_EQ(adjustments_->GetAdjustmentAux(8, &value), E_FAIL);
    EXPECT_EQ(adjustments_->SetAdjustmentAux(8, 1), E_FAIL);
    EXPECT_EQ(adjustments_->ExecuteAdjustment(8), E_FAIL);
}

}  // namespace
}  // namespace tvn::settings_test
