/*
 * Checks how text made of category@feature; pairs becomes a map from category to its features. The
 * table cases run the parser alone and compare the whole map, so a stray entry fails like a
 * missing one. The last test goes through a card instead: it stores an overlong value under the
 * card's settings key, loads it and counts what survived.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "camera/added_features.h"
#include "camera_test_fixture.h"

namespace tvn::camera_test {
namespace {

using camera::AddedFeatures;

// The name becomes the test's suffix, so it must be unique and hold no blanks or punctuation.
struct ParseCase {
    const char* name;
    std::string_view text;
    AddedFeatures expected;
};

void PrintTo(const ParseCase& value, std::ostream* out) {
    *out << value.name;
}

class AddedFeaturesParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AddedFeaturesParse, KeepsTheWellFormedPairsOnly) {
    // A copy without a terminator: the parser reads the text's bytes and no more.
    const std::string bytes(GetParam().text);
    AddedFeatures features;
    camera::ParseAddedFeatures(std::string_view(bytes.data(), bytes.size()), features);
    EXPECT_EQ(features, GetParam().expected);
}

// A pair counts only once its semicolon is reached, so A@B;A@C gives just B. The zero-byte text
// passes its length, 9, because a view of a plain literal would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddedFeaturesParse,
    ::testing::Values(ParseCase{"Empty", "", {}},
                      ParseCase{"BlanksAroundEitherName", "  A  @  B c  ;", {{"A", {"B c"}}}},
                      ParseCase{
                          "NoAtSignDoesNotSwallowTheNextPair", "nonsense;A@B;", {{"A", {"B"}}}},
                      ParseCase{"EmptyNames", "@B;A@;@;  @  ;A@C;", {{"A", {"C"}}}},
                      ParseCase{"TrailingPairWithoutSemicolon", "A@B;A@C", {{"A", {"B"}}}},
                      ParseCase{"EmptyPieces", ";;A@B;;", {{"A", {"B"}}}},
                      ParseCase{"SecondAtSignBelongsToTheFeature", "A@B@C;", {{"A", {"B@C"}}}},
                      ParseCase{"ZeroBytesInside",
                                std::string_view("A@B\0;C@D;", 9),
                                {{"A", {std::string("B\0", 2)}}, {"C", {"D"}}}}),
    [](const ::testing::TestParamInfo<ParseCase>& test) { return test.param.name; });

using AddedFeaturesValue = CameraTest;

// The value's buffer holds 1023 characters: the pairs within them are kept, the one it cuts is
// not, and nothing beyond it is read.
TEST_F(AddedFeaturesValue, ALongerValueKeepsThePairsItsBufferHolds) {
    auto card = MakeCard();
    std::string value;
    while (value.size() < 1000) value += "Cat@Feature" + std::to_string(value.size() % 10) + ";";
    // The loop ends at 1001 characters, so this is 77. The digits repeat every ten pairs, so the
    // count holds only if duplicates are kept.
    const size_t kept_pairs = value.size() / 13;  // "Cat@FeatureN;" is 13 characters
    // The first pair takes 28 characters from 1001 on, which puts its semicolon past 1023.
    value += "Cut@AcrossTheEndOfTheBuffer;Late@Pair;";
    WriteString(platform::Utf16ToAnsi(card->SettingsKeyPath()), "AddFeature", value);
    directory_.LoadAddedFeatures(*card);
    const AddedFeatures& features = card->added_features();
    ASSERT_EQ(features.count("Cat"), 1u);
    EXPECT_EQ(features.at("Cat").size(), kept_pairs);
    EXPECT_EQ(features.count("Cut"), 0u);
    EXPECT_EQ(features.count("Late"), 0u);
    // The value written above lacks this pair; loading must leave it in place beside the others.
    EXPECT_EQ(features.at("ImageSizeControl"), std::vector<std::string>{"BinningMode"});
}

}  // namespace
}  // namespace tvn::camera_test
