/*
 * Checks the catalogue of groups, features and enumeration entries that is built from a simulated
 * camera's node tree and read through the advanced_ interface. SetUp loads the tree, LoadCard
 * fills the catalogue from it, and Rebuild fills it again, so a failure armed through Control
 * affects only the fills that come after it. Two numberings run through the tests: a dense list
 * position, used to enumerate, and a key, which is the node's place among its siblings and has
 * gaps where nodes are left out.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "advanced_test_fixture.h"
#include "platform/debug_output.h"
#include "tree_world.h"

namespace tvn::advanced_test {
namespace {

using sim::Control;

class AdvancedCatalogue : public AdvancedTest {
protected:
    // The tree has to be in place before a test calls LoadCard, which reads it.
    void SetUp() override { ASSERT_EQ(Control::LoadJson(kTreeWorld), J_OK); }
    // Refills the catalogue the way a host's change does: through the settings page.
    void Rebuild() { ASSERT_EQ(Choose(1, 0), S_OK); }
};

// The number is the key. Key 1 is missing because a plain feature sits there under Root, so list
// position 1 gives key 2, "Custom".
const std::vector<std::pair<LONG, std::string>> kGroups{
    {0, "ImageFormatControl"}, {2, "Custom"}, {3, "Nested"}, {4, "LUT"}};
// Each row starts with the feature's key, and its third field tells the kind: 1 for Count, which
// has an integer range, 2 for Ratio, which has a double range, 0 for Mode, which has entries. Keys
// start at 1 while list positions start at 0, so position 3 gives key 4, "Mode".
const std::vector<Feature> kCustomFeatures{
    {1, "Count", 1, 0},  {2, "Ratio", 2, 0}, {3, "Flag", 3, 1},
    {4, "Mode", 0, 2},   {5, "Go", 4, 0},    {6, "Hidden", 1, 3},
    {7, "Locked", 1, 0}, {8, "Blind", 1, 0}, {9, "Fire", 4, 0}};

TEST_F(AdvancedCatalogue, GroupsAreTheCategoriesUnderRootKeyedByTheirPosition) {
    ASSERT_TRUE(LoadCard());
    EXPECT_EQ(Groups(), kGroups);
    // The region of interest's nodes are left out; their positions stay used.
    EXPECT_EQ(Features(0),
              (std::vector<Feature>{{3, "BinningVertical", 1, 0}, {4, "PixelFormat", 0, 0}}));
    EXPECT_EQ(Features(2), kCustomFeatures) << "no string, no reserved name";
    EXPECT_TRUE(Features(3).empty()) << "a category holding only a category is still a group";
    EXPECT_EQ(Features(4), (std::vector<Feature>{{0, "LUTIndex", 1, 0}}));
    LONG count = -1;
    // An unknown group is no error for a count: the call succeeds and writes 0 over the -1.
    EXPECT_EQ(advanced_->GetFeatureCount(1, &count), S_OK);
    EXPECT_EQ(count, 0) << "the plain feature under Root is no group";
    com::ScopedBstr name;
    EXPECT_EQ(advanced_->GetStoreName(name.Receive()), S_OK);
    EXPECT_EQ(name.ToU16String(), u"JAI GigE Camera");
}

TEST_F(AdvancedCatalogue, RangesAndEntriesAreTheCamerasHeldToTheHostsWidth) {
    ASSERT_TRUE(LoadCard());
    struct IntegerCase {
        LONG feature;
        LONG minimum;
        LONG maximum;
    };
    // 4294967301 and 4294967295 are held at the 32-bit maximum, not cut to 5 and -1.
    for (const IntegerCase& c : {IntegerCase{1, -5, INT_MAX}, IntegerCase{6, 0, INT_MAX},
                                 IntegerCase{3, 0, 0} /* a boolean */}) {
        // Starting at -1 shows that the zeros expected below were really written. The boolean is a
        // feature the catalogue holds, so it gets the range 0 to 0 and not untouched outputs.
        LONG minimum = -1;
        LONG maximum = -1;
        LONG flag = -1;
        EXPECT_EQ(advanced_->GetIntegerRange(2, c.feature, &minimum, &maximum, &flag), S_OK);
        EXPECT_EQ(minimum, c.minimum) << c.feature;
        EXPECT_EQ(maximum, c.maximum) << c.feature;
        EXPECT_EQ(flag, 0) << c.feature;
    }
    double low = -1.0;
    double high = -1.0;
    LONG flag = -1;
    EXPECT_EQ(advanced_->GetDoubleRange(2, 2, &low, &high, &flag), S_OK);
    // Exact comparison works because -3.5 and 2.5 have exact binary forms.
    EXPECT_EQ(low, -3.5);
    EXPECT_EQ(high, 2.5);
    EXPECT_EQ(flag, 0);

    // Only read-write entries, each with its position among all of the node's entries.
    EXPECT_EQ(Entries({2, 4}),
              (std::vector<std::pair<LONG, std::string>>{{1, "Mode One"}, {3, "Mode Three"}}));
    // No entry is left out here, so list position and entry number agree; for Mode above, list
    // position 1 is entry 3.
    EXPECT_EQ(Entries({0, 4}),
              (std::vector<std::pair<LONG, std::string>>{{0, "Mono 8"}, {1, "Mono 16"}}));
}

// Positions and keys the catalogue does not hold leave every output as it was.
TEST_F(AdvancedCatalogue, WhatTheCatalogueDoesNotHoldLeavesTheOutputsAlone) {
    ASSERT_TRUE(LoadCard());
    // Four groups fill positions 0 to 3, so 4 is the first one past the end; the extreme values
    // would expose a bounds check that overflows or ignores the sign.
    for (const LONG position : {4, -1, INT_MIN, INT_MAX}) {
        LONG key = 77;
        BSTR name = nullptr;
        EXPECT_EQ(advanced_->GetGroup(position, &key, &name), S_OK);
        EXPECT_EQ(key, 77) << position;
        EXPECT_EQ(name, nullptr) << position;
    }
    struct FeatureCase {
        LONG position;
        LONG group;
    };
    // Position comes first, then group key: one past the nine features, a negative position, the
    // plain feature's key, an unknown key, and a real group that has no features.
    for (const FeatureCase& c : {FeatureCase{9, 2}, FeatureCase{-1, 2}, FeatureCase{0, 1},
                                 FeatureCase{0, -7}, FeatureCase{0, 3}}) {
        LONG key = 77;
        LONG kind = 77;
        LONG visibility = 77;
        BSTR name = nullptr;
        EXPECT_EQ(advanced_->GetFeature(c.position, c.group, &key, &name, &kind, &visibility),
                  S_OK);
        EXPECT_EQ(key, 77);
        EXPECT_EQ(kind, 77);
        EXPECT_EQ(visibility, 77);
        EXPECT_EQ(name, nullptr);
    }
    // Mode keeps two of its entries, so index 2 is already past the end even though an entry
    // numbered 3 exists.
    for (const LONG index : {2, -1, INT_MIN}) {
        LONG entry = 77;
        BSTR name = nullptr;
        EXPECT_EQ(advanced_->GetEnumEntry(index, 2, 4, &name, &entry), S_OK);
        EXPECT_EQ(entry, 77) << index;
        EXPECT_EQ(name, nullptr) << index;
    }
    LONG minimum = 77;
    LONG maximum = 77;
    LONG flag = 77;
    // First a missing feature in a real group, then a missing group. Both calls share the outputs,
    // so the checks below cover the two together.
    EXPECT_EQ(advanced_->GetIntegerRange(2, 0, &minimum, &maximum, &flag), S_OK);
    EXPECT_EQ(advanced_->GetIntegerRange(9, 1, &minimum, &maximum, &flag), S_OK);
    EXPECT_EQ(minimum, 77);
    EXPECT_EQ(maximum, 77);
    EXPECT_EQ(flag, 77);
    double low = 7.5;
    double high = 7.5;
    EXPECT_EQ(advanced_->GetDoubleRange(2, 10, &low, &high, &flag), S_OK);
    EXPECT_EQ(low, 7.5);
    EXPECT_EQ(high, 7.5);
    LONG count = 77;
    // Unlike the ranges, a count is written for an unknown key: 77 becomes 0.
    EXPECT_EQ(advanced_->GetEnumEntryCount(2, 10, &count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(AdvancedCatalogue, ARefillLeavesNoTraceOfTheLastAndNamesHandedOutStayTheHosts) {
    ASSERT_TRUE(LoadCard());
    LONG key = -1;
    com::ScopedBstr group_name;
    ASSERT_EQ(advanced_->GetGroup(1, &key, group_name.Receive()), S_OK);
    LONG feature = -1;
    LONG kind = -1;
    LONG visibility = -1;
    com::ScopedBstr feature_name;
    ASSERT_EQ(advanced_->GetFeature(3, 2, &feature, feature_name.Receive(), &kind, &visibility),
              S_OK);
    com::ScopedBstr entry_name;
    LONG entry = -1;
    ASSERT_EQ(advanced_->GetEnumEntry(1, 2, 4, entry_name.Receive(), &entry), S_OK);
    com::ScopedBstr store_name;
    ASSERT_EQ(advanced_->GetStoreName(store_name.Receive()), S_OK);

    // Two refills in a row: a fill that appended instead of replacing would show as repeated
    // groups, features or entries.
    Rebuild();
    Rebuild();
    EXPECT_EQ(Groups(), kGroups);
    EXPECT_EQ(Features(2), kCustomFeatures);
    EXPECT_EQ(Entries({2, 4}).size(), 2u);
    // These strings were fetched before the refills, so they must not point into storage that the
    // catalogue replaces.
    EXPECT_EQ(group_name.ToU16String(), u"Custom");
    EXPECT_EQ(feature_name.ToU16String(), u"Mode");
    EXPECT_EQ(entry_name.ToU16String(), u"Mode Three");
    EXPECT_EQ(store_name.ToU16String(), u"JAI GigE Camera");
    // A name given again replaces the host's string: the old one is freed, not leaked.
    ASSERT_EQ(advanced_->GetGroup(0, &key, group_name.Receive()), S_OK);
    EXPECT_EQ(group_name.ToU16String(), u"ImageFormatControl");
}

TEST_F(AdvancedCatalogue, ARootThatCannotBeReadGivesAnEmptyCatalogueAndNoExtraFeatures) {
    // Armed before LoadCard so that the very first fill fails; the load itself must still succeed.
    ASSERT_EQ(Control::FailAlways("J_Camera_GetNumOfSubFeatures", J_ERR_ERROR, kTreeCamera, "Root"),
              J_OK);
    // The capture has to exist before the load whose message is checked at the end.
    platform::DebugCapture capture;
    ASSERT_TRUE(LoadCard());
    EXPECT_TRUE(Groups().empty());
    EXPECT_TRUE(card().extra_features().empty());
    com::ScopedBstr name;
    EXPECT_EQ(advanced_->GetStoreName(name.Receive()), S_OK);
    EXPECT_EQ(name.ToU16String(), u"JAI GigE Camera");
    EXPECT_TRUE(capture.Contains("FillGigEVisionStruct OK"));
}

// Failures inside the tree cost what failed, never more, and never repeat a neighbour.
TEST_F(AdvancedCatalogue, AFailedCountNameOrEntryCostsOnlyWhatFailed) {
    ASSERT_TRUE(LoadCard());
    // Armed after a complete load, so the gaps below can only come from the refill.
    ASSERT_EQ(Control::Fail("J_Node_GetName", J_ERR_ERROR, 1, kTreeCamera, "Ratio"), J_OK);
    ASSERT_EQ(Control::Fail("J_Node_GetDisplayName", J_ERR_ERROR, 1, kTreeCamera, "Mode"), J_OK);
    Rebuild();
    std::vector<Feature> without_ratio = kCustomFeatures;
    // Ratio is the second row. The rows after it keep keys 3 to 9, so a lost feature does not
    // renumber its neighbours.
    without_ratio.erase(without_ratio.begin() + 1);
    EXPECT_EQ(Features(2), without_ratio);
    EXPECT_EQ(Entries({2, 4}), (std::vector<std::pair<LONG, std::string>>{{3, "Mode Three"}}));

    ASSERT_EQ(
        Control::FailAlways("J_Camera_GetNumOfSubFeatures", J_ERR_ERROR, kTreeCamera, "Custom"),
        J_OK);
    Rebuild();
    // Custom stays listed because its own name is still read under Root; only its children are
    // lost, and the LUT group after it keeps its one feature.
    EXPECT_EQ(Groups(), kGroups);
    EXPECT_TRUE(Features(2).empty()) << "a count that cannot be read gives no children";
    EXPECT_EQ(Features(4).size(), 1u);
}

// LoadCard is deliberately absent. E_FAIL marks a card that is not loaded, whereas an unknown key
// on a loaded card gives S_OK. The calls share three output variables, so the checks at the end
// cover them all.
TEST_F(AdvancedCatalogue, EveryMethodFailsBeforeLoadAndTouchesNothing) {
    LONG value = 77;
    double number = 7.5;
    BSTR name = nullptr;
    EXPECT_EQ(advanced_->GetGroupCount(&value), E_FAIL);
    EXPECT_EQ(advanced_->GetGroup(0, &value, &name), E_FAIL);
    EXPECT_EQ(advanced_->GetFeatureCount(0, &value), E_FAIL);
    EXPECT_EQ(advanced_->GetFeature(0, 0, &value, &name, &value, &value), E_FAIL);
    EXPECT_EQ(advanced_->IsFeatureWritable(0, 0, &value), E_FAIL);
    EXPECT_EQ(advanced_->GetEnumEntryCount(0, 0, &value), E_FAIL);
    EXPECT_EQ(advanced_->GetEnumEntry(0, 0, 0, &name, &value), E_FAIL);
    EXPECT_EQ(advanced_->GetEnumValue(0, 0, &value), E_FAIL);
    EXPECT_EQ(advanced_->SetEnumValue(0, 0, 0), E_FAIL);
    EXPECT_EQ(advanced_->GetIntegerRange(0, 0, &value, &value, &value), E_FAIL);
    EXPECT_EQ(advanced_->GetIntegerValue(0, 0, &value), E_FAIL);
    EXPECT_EQ(advanced_->SetIntegerValue(0, 0, 1), E_FAIL);
    EXPECT_EQ(advanced_->GetDoubleRange(0, 0, &number, &number, &value), E_FAIL);
    EXPECT_EQ(advanced_->GetDoubleValue(0, 0, &number), E_FAIL);
    EXPECT_EQ(advanced_->SetDoubleValue(0, 0, 1.0), E_FAIL);
    EXPECT_EQ(advanced_->GetBoolValue(0, 0, &value), E_FAIL);
    EXPECT_EQ(advanced_->SetBoolValue(0, 0, 1), E_FAIL);
    EXPECT_EQ(advanced_->ExecuteFeatureCommand(0, 0), E_FAIL);
    EXPECT_EQ(advanced_->GetStoreName(&name), E_FAIL);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(number, 7.5);
    EXPECT_EQ(name, nullptr);
}

}  // namespace
}  // namespace tvn::advanced_test
