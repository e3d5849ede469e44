#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advanced_test_fixture.h"
#include "tree_world.h"

namespace tvn::advanced_test {
namespace {

using sim::Control;

class ExtraFeatureList : public AdvancedTest {
protected:
    void SetUp() override { ASSERT_EQ(Control::LoadJson(kTreeWorld), J_OK); }
};

struct ListCase {
    const char* name;
    const char* add_feature;  // nullptr: no value
    std::vector<std::string> expected;
};

void PrintTo(const ListCase& value, std::ostream* out) {
    *out << value.name;
}

class ExtraFeatureListCases : public ExtraFeatureList,
                              public ::testing::WithParamInterface<ListCase> {};

// In the order of the categories under Root, then of their children; the default
// BinningVertical first, LUT's every child (a category too) last.
TEST_P(ExtraFeatureListCases, FollowsTheTreeAndTheAddedFeatures) {
    if (GetParam().add_feature) Save(kTreeSettingsKey, "AddFeature", GetParam().add_feature);
    ASSERT_TRUE(LoadCard());
    EXPECT_EQ(card().extra_features(), GetParam().expected);
    EXPECT_TRUE(card().added_features().empty()) << "emptied after the walk";
}

INSTANTIATE_TEST_SUITE_P(
    Values, ExtraFeatureListCases,
    ::testing::Values(
        ListCase{"Defaults", nullptr, {"BinningVertical", "LUTIndex", "LUTSub"}},
        ListCase{"InTheTreesOrderEachOnce",
                 "Custom@Flag;Custom@Count;Custom@Flag;Custom@Missing;",
                 {"BinningVertical", "Count", "Flag", "LUTIndex", "LUTSub"}},
        // Only categories right under Root are matched; a deeper one's features never are.
        ListCase{"DeeperCategoriesAreNotSearched",
                 "Nested@Inner;Inner@Deep;LUTSub@LUTDeep;",
                 {"BinningVertical", "Inner", "LUTIndex", "LUTSub"}},
        ListCase{"MalformedPairsAroundWellFormedOnes",
                 "@Count;Custom@;nonsense;Custom@Hidden;Custom@Ratio",
                 {"BinningVertical", "Hidden", "LUTIndex", "LUTSub"}}),
    [](const ::testing::TestParamInfo<ListCase>& test) { return test.param.name; });

// The loader and the host's lists use the same keys: 21 + the position in this list.
TEST_F(ExtraFeatureList, FeaturesAreOfferedUnderTheKeysOfTheirListPositions) {
    Save(kTreeSettingsKey, "AddFeature", "Custom@Count;Custom@Mode;");
    ASSERT_TRUE(LoadCard());
    EXPECT_EQ(card().extra_features(),
              (std::vector<std::string>{"BinningVertical", "Count", "Mode", "LUTIndex", "LUTSub"}));
    EXPECT_EQ(AdjustmentKeys(), (std::vector<LONG>{21, 22, 24}));
    EXPECT_EQ(SettingName(23), "Mode");
}

}  // namespace
}  // namespace tvn::advanced_test
