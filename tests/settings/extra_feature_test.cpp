/*
 * Checks the camera features that a card offers in addition to its own settings. They are named in
 * the saved AddFeature text as Category@Name pairs separated by semicolons, and their key is 21
 * plus their place in that text. Writable enumerations and booleans appear as settings, while
 * writable integers, floats and commands appear as adjustments. The text must be saved before
 * LoadCard, which is why the fixture does both in that order. The suite runs twice, with a
 * simulator that answers the entry calls for booleans and with one that refuses them, and expects
 * the same results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "settings_test_fixture.h"

namespace tvn::settings_test {
namespace {

using sim::Control;

constexpr const char* kCamera = "GigE::M1";
// Model and serial number from CustomWorld joined by a blank; it has to change along with them, or
// the saved values are looked up in the wrong place.
constexpr const char* kSettingsKey = "JAI\\M1 S2";

// One camera whose features show every kind the card offers and their edge cases.
std::string CustomWorld(bool boolean_entries) {
    // The raw text is split in two so that the flag can be put in between. Wide covers the full
    // signed 64-bit range and Huge ends at 4294967296, so neither fits a 32-bit range. Entry B and
    // the feature Locked are read-only.
    return std::string(R"json({"cameras": [{"model": "M1", "serialNumber": "S2",
      "macAddress": "00-11-22-33-44-55", "cameraIds": ["GigE::M1"], "booleanEntries": )json") +
           (boolean_entries ? "true" : "false") + R"json(,
      "features": [
        {"name": "ImageFormatControl", "kind": "category", "features": [
          {"name": "Width", "kind": "integer", "min": 8, "max": 64, "value": 64},
          {"name": "Height", "kind": "integer", "min": 8, "max": 48, "value": 48},
          {"name": "PixelFormat", "kind": "enumeration", "entries": [
            {"name": "Mono8", "value": "0x01080001", "displayName": "Mono 8"}]}]},
        {"name": "Custom", "kind": "category", "features": [
          {"name": "Text", "kind": "string", "displayName": "A Text"},
          {"name": "Wide", "kind": "integer", "displayName": "Wide Range",
           "min": -9223372036854775808, "max": 9223372036854775807, "value": 0},
          {"name": "Huge", "kind": "integer", "min": 0, "max": 4294967296},
          {"name": "Big", "kind": "float", "displayName": "Big Float", "min": -1e300,
           "max": 1e300, "value": 1.5},
          {"name": "Flag", "kind": "boolean", "displayName": "Flag Shown"},
          {"name": "Choice", "kind": "enumeration", "entries": [
            {"name": "A", "value": 10}, {"name": "B", "value": 20, "access": "RO"},
            {"name": "C", "value": 30}]},
          {"name": "Go", "kind": "command", "displayName": "Go Now"},
          {"name": "Locked", "kind": "integer", "access": "RO", "min": 0, "max": 9}]}]}]})json";
}

// The features of Custom that the extra-feature list takes, in the camera's order: 21 Text,
// 22 Wide, 23 Huge, 24 Big, 25 Flag, 26 Choice, 27 Go, 28 Locked. Missing, and the card's two
// defaults, are no children of their categories here: keys 29 on name nothing.
constexpr const char* kAddFeature =
    "Custom@Text;Custom@Wide;Custom@Huge;Custom@Big ;Custom@ Flag;Custom@Choice;Custom@Go;"
    "Custom@Locked;Custom@Missing;";

class ExtraFeatures : public SettingsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so the tests can rely on a
        // loaded card.
        ASSERT_EQ(Control::LoadJson(CustomWorld(GetParam())), J_OK);
        Save(kSettingsKey, "AddFeature", kAddFeature);
        ASSERT_TRUE(LoadCard());
    }
};

TEST_P(ExtraFeatures, AreOfferedByKindUnderTheKeyOfTheirListPosition) {
    // 0 and 1 are the card's own settings. Text (21) and Locked (28) show up in neither list, and
    // their keys stay unused instead of being handed to the features after them.
    EXPECT_EQ(SettingKeys(), (std::vector<LONG>{0, 1, 25, 26}));
    // Flag is found although its entry in the text has a blank after the @, just as Big is found
    // with a blank before the semicolon.
    EXPECT_EQ(SettingName(25), "Flag Shown");
    EXPECT_EQ(Choices(25), (std::vector<Choice>{{1, "True"}, {0, "False"}}));
    // The number is the entry's position among all entries, so C stays 2 although the read-only B
    // is left out.
    EXPECT_EQ(Choices(26), (std::vector<Choice>{{0, "A"}, {2, "C"}}));

    EXPECT_EQ(AdjustmentKeys(), (std::vector<LONG>{22, 23, 24, 27}));
    const Adjustment wide = *FindAdjustment(22);
    EXPECT_EQ(wide.name, "Wide Range");
    EXPECT_EQ(wide.minimum, INT32_MIN) << "held at the 32-bit range";
    EXPECT_EQ(wide.maximum, INT32_MAX) << "held at the 32-bit range";
    EXPECT_EQ(wide.integer_flag, 1);
    // 4294967296 is cut to 2147483647 and not wrapped, which would have given 0.
    EXPECT_EQ(FindAdjustment(23)->maximum, INT32_MAX);
    const Adjustment big = *FindAdjustment(24);
    EXPECT_EQ(big.integer_flag, 0);
    // A float has its range in the double pair, where 1e300 fits, and leaves the LONG pair at 0.
    EXPECT_EQ(big.minimum, 0);
    EXPECT_EQ(big.maximum, 0);
    EXPECT_EQ(big.minimum_double, -1e300);
    EXPECT_EQ(big.maximum_double, 1e300);
    const Adjustment go = *FindAdjustment(27);
    EXPECT_EQ(go.name, "Go Now");
    EXPECT_EQ(go.command_flag, 1);
    EXPECT_EQ(go.minimum, 0);
    EXPECT_EQ(go.maximum, 0);

    // A rebuild offers them again under the same keys.
    ASSERT_EQ(Choose(26, 2), S_OK);
    EXPECT_EQ(SettingKeys(), (std::vector<LONG>{0, 1, 25, 26}));
    EXPECT_EQ(AdjustmentKeys(), (std::vector<LONG>{22, 23, 24, 27}));
}

TEST_P(ExtraFeatures, AnEnumerationChoiceWritesItsEntrysValueAndSavesItsPosition) {
    ASSERT_EQ(Choose(26, 2), S_OK);
    // The node receives the entry's value and the settings receive its position: choosing C writes
    // 30 and saves 2.
    EXPECT_EQ(Control::GetInt(kCamera, "Choice"), 30);
    EXPECT_EQ(Current(26), 2);
    EXPECT_EQ(SavedDword(kSettingsKey, "Choice"), 2u);
    platform::DebugCapture capture;
    ASSERT_EQ(Choose(26, 1), S_OK);  // the read-only entry
    // Position 1 is B with the value 20. The camera denies it, so both the node and the saved
    // position keep the state left by C, and the message names the position, not the value.
    EXPECT_EQ(Control::GetInt(kCamera, "Choice"), 30);
    EXPECT_EQ(SavedDword(kSettingsKey, "Choice"), 2u);
    EXPECT_TRUE(
        capture.Contains("JAI - GigE Choice Set 1 Error :" + std::to_string(J_ERR_ACCESS_DENIED)));
}

// Booleans that answer the entry calls and booleans that refuse them work the same.
TEST_P(ExtraFeatures, ABooleanIsChosenAsTrueOrFalse) {
    // The last value is 1, which is the state that the rejected values below must leave untouched.
    for (const LONG value : {1, 0, 1}) {
        ASSERT_EQ(Choose(25, value), S_OK);
        EXPECT_EQ(Control::GetInt(kCamera, "Flag"), value);
        EXPECT_EQ(Current(25), value);
        EXPECT_EQ(SavedDword(kSettingsKey, "Flag"), static_cast<uint32_t>(value));
    }
    // Numbers other than 0 and 1 are dropped, not taken as true.
    for (const LONG value : {2, -1, INT_MIN}) {
        ASSERT_EQ(Choose(25, value), S_OK);
        EXPECT_EQ(Control::GetInt(kCamera, "Flag"), 1) << value;
        EXPECT_EQ(SavedDword(kSettingsKey, "Flag"), 1u) << value;
    }
}

TEST_P(ExtraFeatures, IntegerDoubleAndCommandFeaturesReachTheirNodes) {
    ASSERT_EQ(adjustments_->SetAdjustmentInt(22, -5), S_OK);
    EXPECT_EQ(Control::GetInt(kCamera, "Wide"), -5);
    EXPECT_EQ(GetInt(22), -5);
    // The saved value is an unsigned 32-bit number, so -5 is stored by its bit pattern as
    // 4294967291.
    EXPECT_EQ(SavedDword(kSettingsKey, "Wide"), static_cast<uint32_t>(-5));

    EXPECT_EQ(GetDouble(24), 1.5);
    ASSERT_EQ(adjustments_->SetAdjustmentDouble(24, -2.9), S_OK);
    EXPECT_EQ(Control::GetDouble(kCamera, "Big"), -2.9);
    // The node gets the full -2.9, but the saved value is a whole number cut toward zero: -2 for
    // -2.9, and 2 for 2.9 below.
    EXPECT_EQ(SavedDword(kSettingsKey, "Big"), static_cast<uint32_t>(-2)) << "toward zero";
    ASSERT_EQ(adjustments_->SetAdjustmentDouble(24, 2.9), S_OK);
    EXPECT_EQ(SavedDword(kSettingsKey, "Big"), 2u);

    ASSERT_EQ(adjustments_->ExecuteAdjustment(27), S_OK);
    // Reading a command node in the simulator gives the number of times it has run.
    EXPECT_EQ(Control::GetInt(kCamera, "Go"), 1) << "executions";
}

TEST_P(ExtraFeatures, ADoubleThatIsNotFiniteOrBeyondSixtyFourBitsIsNeitherWrittenNorSaved) {
    // Sets a known state, 2.9 in the node and 2 saved, for the loop to compare with.
    ASSERT_EQ(adjustments_->SetAdjustmentDouble(24, 2.9), S_OK);
    // The signed 64-bit range ends near 9.22e18, so 9.3e18 is just outside and -9.2e18 just
    // inside. The node itself reaches to 1e300, so the camera's range is not what stops the finite
    // values. Converting a double that does not fit to an integer is undefined in C++, so such a
    // value has to be turned away before the conversion for saving.
    for (const double value :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), 9.3e18, -9.3e18, 1e300}) {
        ASSERT_EQ(adjustments_->SetAdjustmentDouble(24, value), S_OK);
        EXPECT_EQ(Control::GetDouble(kCamera, "Big"), 2.9) << value;
        EXPECT_EQ(SavedDword(kSettingsKey, "Big"), 2u) << value;
    }
    ASSERT_EQ(adjustments_->SetAdjustmentDouble(24, -9.2e18), S_OK);
    EXPECT_EQ(Control::GetDouble(kCamera, "Big"), -9.2e18) << "still within 64 bits";
}

TEST_P(ExtraFeatures, WhileSavedSettingsAreAppliedTheyReachTheCameraButAreNotSaved) {
    // As with the fixed adjustments, the flag stops the saving but not the write, here for an
    // integer, a float and an enumeration.
    card().set_settings_loading(true);
    ASSERT_EQ(adjustments_->SetAdjustmentInt(22, 7), S_OK);
    ASSERT_EQ(adjustments_->SetAdjustmentDouble(24, 3.0), S_OK);
    ASSERT_EQ(Choose(26, 2), S_OK);
    card().set_settings_loading(false);
    EXPECT_EQ(Control::GetInt(kCamera, "Wide"), 7);
    EXPECT_EQ(Control::GetDouble(kCamera, "Big"), 3.0);
    EXPECT_EQ(Control::GetInt(kCamera, "Choice"), 30);
    for (const char* name : {"Wide", "Big", "Choice"}) {
        EXPECT_FALSE(SavedDword(kSettingsKey, name)) << name;
    }
}

// The loader reaches features by key even when they are not offered: a key whose node the
// camera lacks, or that is not writable, must change no other node.
TEST_P(ExtraFeatures, AKeyWhoseNodeIsMissingOrLockedChangesNoOtherNode) {
    // Set directly on the simulated camera, past the card, so that nothing is saved by it.
    ASSERT_EQ(Control::SetInt(kCamera, "Choice", 30), J_OK);
    // Reads 30 back as position 2. It also makes the card find the node of Choice just before the
    // write to 29: a node kept from this lookup would take that write and Choice would fall to 10.
    EXPECT_EQ(card().GetFeatureChoice(26), 2);
    card().SetFeatureChoice(29, 0);
    EXPECT_EQ(Control::GetInt(kCamera, "Choice"), 30);

    int32_t value = 0;
    // Does the same for Wide, so that a leftover node would show up as 5 in the checks below.
    card().GetFeatureInt(22, &value);
    // 28 is read-only, 29 is missing, and 30 and 31 are the card's two defaults, which this camera
    // does not have.
    for (const int32_t key : {28, 29, 30, 31}) {
        card().SetFeatureInt(key, 5);
        card().SetFeatureDouble(key, 5.0);
        card().SetFeatureChoice(key, 0);
        card().ExecuteFeature(key);
    }
    EXPECT_EQ(Control::GetInt(kCamera, "Wide"), 0);
    EXPECT_EQ(Control::GetInt(kCamera, "Locked"), 0);
    EXPECT_EQ(Control::GetInt(kCamera, "Choice"), 30);
    // Runs the command once for real. The call with the missing key 29 right after it must not run
    // it again, so the count stays at 1.
    card().ExecuteFeature(27);
    card().ExecuteFeature(29);
    EXPECT_EQ(Control::GetInt(kCamera, "Go"), 1);
    for (const char* name : {"Missing", "Locked", "BinningVertical", "BinningMode", "Wide"}) {
        EXPECT_FALSE(SavedDword(kSettingsKey, name)) << name;
    }
}

TEST_P(ExtraFeatures, KeysBeyondTheListReadTheDispatchersZero) {
    // Nine features in the text and two defaults take the keys 21 to 31, so 20 and 32 are the
    // nearest keys outside.
    for (const LONG key : {20, 32, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(GetInt(key), 0);
        EXPECT_EQ(GetDouble(key), 0.0);
        EXPECT_EQ(Current(key), 0);
        // 77 shows that the card leaves the output alone for an unknown key. The 0 seen through
        // the interface is therefore supplied by the caller, not by this read.
        int32_t value = 77;
        card().GetFeatureInt(key, &value);
        EXPECT_EQ(value, 77) << "left as it was";
        EXPECT_EQ(card().GetFeatureChoice(key), 0);
    }
}

TEST_P(ExtraFeatures, AFailedWriteStillFollowsTheImageGeometryBeforeItsMessage) {
    ASSERT_EQ(Control::Fail("J_Node_SetValueInt64", J_ERR_ACCESS_DENIED, 1, kCamera, "Wide"), J_OK);
    // Cleared after the loading in SetUp, so that the count below comes from this write alone.
    ASSERT_EQ(Control::ResetCalls(), J_OK);
    platform::DebugCapture capture;
    ASSERT_EQ(adjustments_->SetAdjustmentInt(22, 3), S_OK);
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_FALSE(lines.empty());
    // The message has to be the last line logged, after whatever following the image geometry
    // logs.
    EXPECT_EQ(lines.back(), "JAI GigE- Error=================Wide");
    // At least one query for a maximum shows that the geometry was still followed although the
    // write had failed.
    EXPECT_GE(Control::Calls("J_Node_GetMaxInt64"), 1u);
    EXPECT_FALSE(SavedDword(kSettingsKey, "Wide"));
}

// Bool() supplies false and true; the generator names the runs Refused and Answered, so a failing
// test tells which simulator behaviour it ran with.
INSTANTIATE_TEST_SUITE_P(BooleanEntries, ExtraFeatures, ::testing::Bool(),
                         [](const auto& entry) { return entry.param ? "Answered" : "Refused"; });

}  // namespace
}  // namespace tvn::settings_test
