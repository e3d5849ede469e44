/*
 * Checks how values pass between the host's advanced page, a simulated camera and the saved
 * settings. A typical test writes through the page by group and feature key, then looks at the
 * node by name through Control and at the saved DWORD through Saved, so a value changed or lost on
 * either way shows. Most tests run on the tree world, where keys are fixed numbers; the last two
 * run on the built-in camera and look the keys up by name. The tree world must be loaded before
 * the card, and a failure arranged before the call it is to hit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "advanced_test_fixture.h"
#include "platform/debug_output.h"
#include "tree_world.h"

namespace tvn::advanced_test {
namespace {

using sim::Control;

// Custom's feature keys (tree_world.h).
constexpr LONG kCustom = 2;
constexpr LONG kCount = 1;
constexpr LONG kRatio = 2;
constexpr LONG kFlag = 3;
constexpr LONG kMode = 4;
constexpr LONG kGo = 5;
constexpr LONG kHidden = 6;
constexpr LONG kLocked = 7;
constexpr LONG kBlind = 8;
constexpr LONG kFire = 9;

class AdvancedValues : public AdvancedTest {
protected:
    void SetUp() override {
        // The simulated camera has to be in place before the card loads, or the card would not
        // find this world's features.
        ASSERT_EQ(Control::LoadJson(kTreeWorld), J_OK);
        ASSERT_TRUE(LoadCard());
    }
    // Empty when nothing is saved under the name, which lets a test tell "not saved" from a saved
    // zero.
    std::optional<uint32_t> Saved(const std::string& name) {
        return SavedDword(kTreeSettingsKey, name);
    }
    LONG GetInt(LONG feature) {
        // 77 is no expected result in these tests, so a call that leaves the output alone cannot
        // pass for one that answered zero.
        LONG value = 77;
        EXPECT_EQ(advanced_->GetIntegerValue(kCustom, feature, &value), S_OK);
        return value;
    }
    LONG Writable(LONG feature) {
        LONG writable = 77;
        EXPECT_EQ(advanced_->IsFeatureWritable(kCustom, feature, &writable), S_OK);
        return writable;
    }
};

TEST_F(AdvancedValues, AnIntegerIsReadByItsLowBitsAndWrittenAndSavedWithItsSign) {
    platform::DebugCapture capture;
    EXPECT_EQ(GetInt(kCount), 3);
    EXPECT_TRUE(capture.Contains("GetAdvanceSettingsIntegerValue Count,ok"));
    ASSERT_EQ(advanced_->SetIntegerValue(kCustom, kCount, -4), S_OK);
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Count"), -4);
    // As a 32-bit DWORD, -4 is 2^32 - 4 = 0xFFFFFFFC, so a cast back to a signed 32-bit value
    // gives -4 again.
    EXPECT_EQ(Saved("Count"), 0xFFFFFFFCu);
    // 4294967301 is 2^32 + 5, the node's maximum. A LONG holds only the low 32 bits, so the page
    // reads 5.
    ASSERT_EQ(Control::SetInt(kTreeCamera, "Count", 4294967301), J_OK);
    EXPECT_EQ(GetInt(kCount), 5);
}

TEST_F(AdvancedValues, ADoubleIsWrittenAsItIsAndSavedTruncatedTowardZero) {
    double value = -1.0;
    ASSERT_EQ(advanced_->GetDoubleValue(kCustom, kRatio, &value), S_OK);
    EXPECT_EQ(value, 0.25);
    struct Case {
        double written;
        uint32_t saved;
    };
    // -2.75 is cut to -2, which is 0xFFFFFFFE as a DWORD; rounding down would give -3. In the same
    // way 2.5 gives 2 and -0.5 gives 0. All three lie in Ratio's range of -3.5 to 2.5 and are
    // exact in binary, so the camera's value can be compared with plain equality.
    for (const Case c : {Case{-2.75, 0xFFFFFFFEu}, Case{2.5, 2u}, Case{-0.5, 0u}}) {
        ASSERT_EQ(advanced_->SetDoubleValue(kCustom, kRatio, c.written), S_OK);
        EXPECT_EQ(Control::GetDouble(kTreeCamera, "Ratio"), c.written);
        EXPECT_EQ(Saved("Ratio"), c.saved) << c.written;
    }
}

TEST_F(AdvancedValues, ABooleanIsWrittenAndSavedAsOneOrZero) {
    struct Case {
        LONG written;
        int64_t value;
    };
    // 5 and -1 show that a nonzero argument is turned into 1 before it reaches the camera and the
    // settings, not passed through.
    for (const Case c : {Case{5, 1}, Case{0, 0}, Case{-1, 1}}) {
        ASSERT_EQ(advanced_->SetBoolValue(kCustom, kFlag, c.written), S_OK);
        EXPECT_EQ(Control::GetInt(kTreeCamera, "Flag"), c.value) << c.written;
        EXPECT_EQ(Saved("Flag"), static_cast<uint32_t>(c.value)) << c.written;
        LONG read = 77;
        ASSERT_EQ(advanced_->GetBoolValue(kCustom, kFlag, &read), S_OK);
        EXPECT_EQ(read, c.value);
    }
}

TEST_F(AdvancedValues, AnEnumerationTakesAndGivesTheEntrysPositionAndSavesIt) {
    LONG index = 77;
    ASSERT_EQ(advanced_->GetEnumValue(kCustom, kMode, &index), S_OK);
    EXPECT_EQ(index, 1);
    // Position 3 is M3, whose value is 103. M2 is not available but still takes position 2; if it
    // were skipped, M3 would move to 2 and saved positions would mean other entries.
    ASSERT_EQ(advanced_->SetEnumValue(kCustom, kMode, 3), S_OK);
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Mode"), 103);
    EXPECT_EQ(Saved("Mode"), 3u) << "the position, not the entry's value";
    ASSERT_EQ(advanced_->GetEnumValue(kCustom, kMode, &index), S_OK);
    EXPECT_EQ(index, 3);
}

TEST_F(AdvancedValues, ACommandRunsAndIsNotSaved) {
    ASSERT_EQ(advanced_->ExecuteFeatureCommand(kCustom, kGo), S_OK);
    ASSERT_EQ(advanced_->ExecuteFeatureCommand(kCustom, kGo), S_OK);
    // The simulated command node reads as the number of times it has run, so two calls give 2.
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Go"), 2);
    EXPECT_FALSE(Saved("Go"));
}

// Write-only features are common on real cameras: they are writable, and the setters and the
// command act on them.
TEST_F(AdvancedValues, AWriteOnlyFeatureIsWritableAndIsWrittenAndRun) {
    EXPECT_EQ(Writable(kBlind), 1);
    EXPECT_EQ(Writable(kFire), 1);
    EXPECT_EQ(Writable(kCount), 1);
    // Hidden is invisible in the tree, but visibility has no bearing on access, so it is still
    // writable.
    EXPECT_EQ(Writable(kHidden), 1);
    EXPECT_EQ(Writable(kLocked), 0);
    ASSERT_EQ(advanced_->SetIntegerValue(kCustom, kBlind, 4), S_OK);
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Blind"), 4);
    EXPECT_EQ(Saved("Blind"), 4u);
    ASSERT_EQ(advanced_->ExecuteFeatureCommand(kCustom, kFire), S_OK);
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Fire"), 1);
}

TEST_F(AdvancedValues, AReadOnlyFeatureIsLeftAsItIsWithOnlyTheEntryMessage) {
    platform::DebugCapture capture;
    ASSERT_EQ(advanced_->SetIntegerValue(kCustom, kLocked, 5), S_OK);
    ASSERT_EQ(advanced_->SetDoubleValue(kCustom, kLocked, 5.0), S_OK);
    ASSERT_EQ(advanced_->SetBoolValue(kCustom, kLocked, 1), S_OK);
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Locked"), 0);
    EXPECT_FALSE(Saved("Locked"));
    // The whole list is compared, not searched, so an error line from any of the three setters
    // would fail the test.
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"GetAdvanceSettingsIntegerValue Locked"});
}

TEST_F(AdvancedValues, AWriteTheCameraRefusesIsLoggedAndNotSaved) {
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* line;
    };
    // Only the refusals of Count and Go are arranged; Count's 2 is within range and would
    // otherwise succeed. The others follow from the world: 5.0 is above Ratio's maximum of 2.5,
    // positions 4 and -1 lie outside M0 to M3, and M0 is read-only.
    ASSERT_EQ(Control::Fail("J_Node_SetValueInt64", J_ERR_ACCESS_DENIED, 1, kTreeCamera, "Count"),
              J_OK);
    ASSERT_EQ(Control::Fail("J_Node_ExecuteCommand", J_ERR_ERROR, 1, kTreeCamera, "Go"), J_OK);
    const std::string past_end = std::to_string(J_ERR_INVALID_PARAMETER);
    const std::vector<Case> cases{
        {"Count", [&] { advanced_->SetIntegerValue(kCustom, kCount, 2); },
         "JAI GigE- Error=================Count"},
        {"Ratio", [&] { advanced_->SetDoubleValue(kCustom, kRatio, 5.0); },
         "JAI GigE- Error =================Ratio"},
        {"Mode", [&] { advanced_->SetEnumValue(kCustom, kMode, 4); },
         "JAI - GigE Mode Set 4 Error :-1002"},
        {"Mode", [&] { advanced_->SetEnumValue(kCustom, kMode, -1); },
         "JAI - GigE Mode Set -1 Error :-1002"},
        {"Mode", [&] { advanced_->SetEnumValue(kCustom, kMode, 0); },  // the read-only entry
         "JAI - GigE Mode Set 0 Error :-1006"},
        {"Go", [&] { advanced_->ExecuteFeatureCommand(kCustom, kGo); },
         "JAI GigE- Error=================Go"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The call counters are cleared and a new capture started for each case, so the lines and
        // the J_Node_GetMaxInt64 count below come from this one write.
        ASSERT_EQ(Control::ResetCalls(), J_OK);
        platform::DebugCapture capture;
        c.write();
        const std::vector<std::string> lines = capture.Lines();
        ASSERT_FALSE(lines.empty());
        // Only the last line is compared, because a setter may log an entry message before the
        // error.
        EXPECT_EQ(lines.back(), c.line);
        EXPECT_FALSE(Saved(c.name));
        // A refused value write still makes the card ask for the limits again. Nothing is asserted
        // about that for the command.
        if (std::string(c.name) != "Go") {
            EXPECT_GE(Control::Calls("J_Node_GetMaxInt64"), 1u) << "the geometry followed";
        }
    }
    // These are the values the world started with, 101 being M1, so no refused write left a trace
    // on the camera.
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Count"), 3);
    EXPECT_EQ(Control::GetDouble(kTreeCamera, "Ratio"), 0.25);
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Mode"), 101);
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Go"), 0);
}

TEST_F(AdvancedValues, ReadsTheCameraCannotAnswerGiveZero) {
    // The page reads a boolean as text and an enumeration as an integer, so each failure is
    // arranged on a different function.
    ASSERT_EQ(Control::Fail("J_Node_GetValueString", J_ERR_ERROR, 1, kTreeCamera, "Flag"), J_OK);
    ASSERT_EQ(Control::Fail("J_Node_GetValueInt64", J_ERR_ERROR, 1, kTreeCamera, "Mode"), J_OK);
    // With Flag at 1, a correct read would give 1, so the 0 below can come only from the failed
    // read. Mode serves the same way, as it starts at position 1.
    ASSERT_EQ(Control::SetInt(kTreeCamera, "Flag", 1), J_OK);
    platform::DebugCapture capture;
    LONG value = 77;
    ASSERT_EQ(advanced_->GetBoolValue(kCustom, kFlag, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(capture.Contains("Fail to Set Bool Value " + std::to_string(J_ERR_ERROR)));
    value = 77;
    ASSERT_EQ(advanced_->GetEnumValue(kCustom, kMode, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(capture.Contains("GetAdvanceSettingsEnumValue Mode,Failed"));
    // Keys the catalogue does not hold: zero, and no message.
    capture.Clear();
    // Key 10 is AcquisitionStart, a reserved name; group 9 is past the last group, 4; key 0 is
    // Text, a string. The calls still return S_OK, so the result code does not tell a host that
    // the key is unknown.
    EXPECT_EQ(GetInt(10), 0);
    double number = 7.5;
    ASSERT_EQ(advanced_->GetDoubleValue(9, 0, &number), S_OK);
    EXPECT_EQ(number, 0.0);
    EXPECT_EQ(Writable(0), 0);
    ASSERT_EQ(advanced_->SetIntegerValue(kCustom, 0, 1), S_OK);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(AdvancedValues, WhileSavedSettingsAreAppliedAWriteReachesTheCameraOnly) {
    // While this flag is set the setters write to the camera but skip the save. The values below
    // are all within range, so a missing saved value cannot be put down to a refused write.
    card().set_settings_loading(true);
    ASSERT_EQ(advanced_->SetIntegerValue(kCustom, kCount, 6), S_OK);
    ASSERT_EQ(advanced_->SetEnumValue(kCustom, kMode, 3), S_OK);
    ASSERT_EQ(advanced_->SetBoolValue(kCustom, kFlag, 1), S_OK);
    ASSERT_EQ(advanced_->SetDoubleValue(kCustom, kRatio, 1.0), S_OK);
    card().set_settings_loading(false);
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Count"), 6);
    EXPECT_EQ(Control::GetInt(kTreeCamera, "Mode"), 103);
    for (const char* name : {"Count", "Mode", "Flag", "Ratio"}) EXPECT_FALSE(Saved(name)) << name;
}

TEST_F(AdvancedValues, AFeatureThatChangesTheImageMakesTheGeometryFollow) {
    ASSERT_EQ(advanced_->SetIntegerValue(0, 3, 2), S_OK);  // BinningVertical
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    card().GetROI(&width, &height, &x, &y);
    // Binning by 2 halves the sensor's 48 lines to 24, without the test setting the ROI itself.
    EXPECT_EQ(height, 24);
    ASSERT_EQ(advanced_->SetEnumValue(0, 4, 1), S_OK);  // PixelFormat Mono16
    EXPECT_EQ(card().GetBitsPerPixel(), 16);
}

// On the built-in camera, whose fixed settings save some nodes under names of their own.
class AdvancedFixedNames : public AdvancedTest {
protected:
    // Looks under the built-in camera's settings key instead of the tree world's.
    std::optional<uint32_t> Saved(const std::string& name) {
        return SavedDword(settings_test::kSettingsKeyA, name);
    }
};

TEST_F(AdvancedFixedNames, AFeatureWrittenByNameIsNotUndoneByTheOlderFixedValue) {
    ASSERT_TRUE(LoadCard());
    // The fixed settings go first, so that older values are already saved, such as ExposureTime
    // 400 and PacketSize 1500, which a reload could wrongly bring back.
    ASSERT_EQ(adjustments_->SetAdjustmentInt(10, 400), S_OK);  // ExposureTime
    ASSERT_EQ(adjustments_->SetAdjustmentInt(8, 1500), S_OK);  // PacketSize
    ASSERT_EQ(Choose(1, 2), S_OK);                             // ImageFormat
    // Three of these five nodes share a saved name with a fixed setting: ExposureTimeRaw uses
    // ExposureTime, GevSCPSPacketSize uses PacketSize and PixelFormat uses ImageFormat. The other
    // two are saved under their node names.
    const Keys raw = Find("AcquisitionControl", "ExposureTimeRaw");
    const Keys packet = Find("TransportLayerControl", "GevSCPSPacketSize");
    const Keys format = Find("ImageFormatControl", "PixelFormat");
    const Keys top = Find("AcquisitionControl", "ExposureTimeAbs");
    const Keys delay = Find("TransportLayerControl", "PacketDelay");
    ASSERT_EQ(advanced_->SetIntegerValue(raw.group, raw.feature, 500), S_OK);
    ASSERT_EQ(advanced_->SetIntegerValue(packet.group, packet.feature, 2000), S_OK);
    ASSERT_EQ(advanced_->SetEnumValue(format.group, format.feature, 1), S_OK);
    ASSERT_EQ(advanced_->SetIntegerValue(top.group, top.feature, 20000), S_OK);
    ASSERT_EQ(advanced_->SetIntegerValue(delay.group, delay.feature, 30), S_OK);
    // 500 has replaced the 400 under the same name. Under a name of its own it would sit beside
    // the 400, and the order of loading would decide which one the camera gets.
    EXPECT_EQ(Saved("ExposureTime"), 500u);
    EXPECT_EQ(Saved("PacketSize"), 2000u);
    EXPECT_EQ(Saved("ImageFormat"), 1u);
    EXPECT_EQ(Saved("ExposureTimeAbs"), 20000u);
    EXPECT_EQ(Saved("PacketDelay"), 30u);

    // The card is detached before the simulator is reset, and a card is then loaded anew. The
    // reset drops what was written to the camera, so the values checked below have come back from
    // the saved settings.
    grabber_->AttachCard(nullptr);
    ASSERT_EQ(Control::Reset(), J_OK);
    ASSERT_TRUE(LoadCard());
    EXPECT_EQ(Control::GetInt(settings_test::kCameraA, "ExposureTimeRaw"), 500);
    EXPECT_EQ(Control::GetInt(settings_test::kCameraA, "GevSCPSPacketSize"), 2000);
    EXPECT_EQ(Control::GetInt(settings_test::kCameraA, "ExposureTimeAbs"), 20000);
    EXPECT_EQ(Control::GetInt(settings_test::kCameraA, "PacketDelay"), 30);
    EXPECT_EQ(Current(1), 1) << "the format chosen on the advanced page";
}

// A node that only resembles a fixed one keeps to its own name.
TEST_F(AdvancedFixedNames, NoFeatureIsSavedUnderAnotherNodesFixedName) {
    ASSERT_TRUE(LoadCard());
    // With 400 saved under ExposureTime, a stray save from ExposureTimeAbs would show there as
    // 20000.
    ASSERT_EQ(adjustments_->SetAdjustmentInt(10, 400), S_OK);
    const Keys top = Find("AcquisitionControl", "ExposureTimeAbs");
    const Keys gain = Find("AnalogControls", "GainRaw");
    ASSERT_EQ(advanced_->SetIntegerValue(top.group, top.feature, 20000), S_OK);
    ASSERT_EQ(advanced_->SetIntegerValue(gain.group, gain.feature, 12), S_OK);
    EXPECT_EQ(Saved("ExposureTime"), 400u);
    EXPECT_EQ(Saved("ExposureTimeAbs"), 20000u);
    EXPECT_EQ(Saved("GainRaw"), 12u);
    // No format or packet size was set in this test, so neither name may appear.
    EXPECT_FALSE(Saved("ImageFormat"));
    EXPECT_FALSE(Saved("PacketSize"));
}

}  // namespace
}  // namespace tvn::advanced_test
