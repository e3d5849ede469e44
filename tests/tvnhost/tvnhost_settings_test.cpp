// tvnhost info and set: the grabber's settings and adjustments, listed and changed by key from
// the command line, each run in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/test_environment.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// Runs the info and set commands in child processes and compares their exit status, output lines
// and error lines with fixed text. Two small helpers search the captured output, one for a
// fragment and one for a whole line. The tests that must succeed with settings of their own pass a
// fresh registry path, so that values saved by one cannot colour another. Bad arguments go through
// a parameterised test, where a table gives the command, the status and the single error line
// expected.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Whether the output holds this line (Windows ends its lines with CR LF).
bool HasLine(const std::string& out, const std::string& line) {
    // The lines are kept in a variable because begin and end have to come from the same vector.
    // The comparison is of whole lines, so leading spaces and the asterisk before a choice count.
    const std::vector<std::string> lines = Lines(out);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(TvnhostSettings, InfoListsTheSettingsAndAdjustmentsWithKeysChoicesAndRanges) {
    // A registry of the test's own: under Wine every test shares one registry, where another
    // test's saved settings would be applied at the opening.
    const auto run = RunTvnhost({"--registry", tvn::test::UniqueRegistryPath(), "info"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Each line is looked up by itself, so neither their order nor further lines in the output
    // matter. The asterisk before choice 0 of the camera list agrees with the camera named on the
    // first line. The adjustments show the value first and then its range, as in 1476 (576 to
    // 9000).
    for (const char* line :
         {"camera:             CM-080GE [U305120]",
          "settings (17):", "  Camera List [key 0]:", "  *   0  CM-080GE [U305120]",
          "      1  CB-140GE [U412733]", "  Image Format [key 1]:", "      2  Mono 12",
          "  Exposure Mode [key 3]:", "  *   1  Timed",
          "adjustments (16):", "  Packet Size [key 8]: 1476 (576 to 9000)",
          "  Packet Delay [key 9]: 0 (0 to 10000)", "  Exposure Time [key 10]: 792 (2 to 792)",
          "  Exposure Time (us) [key 11]: 33333 (10 to 33333)",
          "  Binning Vertical [key 21]: 1 (1 to 2)", "  Binning Mode [key 22]:"}) {
        EXPECT_TRUE(HasLine(run.out, line)) << line << "\n" << run.out;
    }
}

// The byte count proves that the format really changed: 1024 x 768 is 786432 pixels, and two bytes
// for each give 1572864. One setting and two adjustments go into a single run, which also covers
// the long and the short option form.
TEST(TvnhostSettings, SetChangesTheImageFormatAndTheExposureAndShowsThemTakeEffect) {
    const auto run = RunTvnhost({"--registry", tvn::test::UniqueRegistryPath(), "set", "--setting",
                                 "1=2", "-a", "10=400", "-a", "11=1000"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The whole output is compared, so an additional or missing line fails the test too. Each
    // changed item is shown with the value it has now, followed by one line on the image.
    EXPECT_EQ(Lines(run.out),
              (std::vector<std::string>{
                  "Image Format [key 1]: 2  Mono 12", "Exposure Time [key 10]: 400 (2 to 792)",
                  "Exposure Time (us) [key 11]: 1000 (10 to 33333)",
                  "image: 1024 x 768 at (0, 0), 1572864 bytes, format code 100 (mono)"}));
}

// The second camera has another image size and format: 1392 x 1040 is 1447680 pixels, which equals
// the byte count at one byte a pixel. The image line therefore shows that the switch reached the
// grabber and not just the list.
TEST(TvnhostSettings, SetSwitchesTheCameraAndTheImageFollows) {
    const auto run =
        RunTvnhost({"--registry", tvn::test::UniqueRegistryPath(), "set", "-s", "0=1"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Lines(run.out),
              (std::vector<std::string>{
                  "Camera List [key 0]: 1  CB-140GE [U412733]",
                  "image: 1392 x 1040 at (0, 0), 1447680 bytes, format code 101 (Bayer mosaic)"}));
}

// A floating-point extra feature: Gamma, which the camera's whole analogue category brings in
// (its AddFeature value naming it changes nothing), keyed after the two defaults and three
// features before it.
TEST(TvnhostSettings, SetTakesANumberForAFloatingPointAdjustment) {
    // The camera's key is appended without a separator, so this path has to end in a backslash for
    // the value to land below the path given to --registry.
    const std::string registry = tvn::test::UniqueRegistryPath();
    auto key = tvn::platform::RegistryKey::CreateOrOpen(tvn::platform::RegistryRoot::kCurrentUser,
                                                        registry + "JAI\\CM-080GE U305120",
                                                        tvn::platform::RegistryAccess::kReadWrite);
    ASSERT_TRUE(key);
    // The value has to be in the store before tvnhost starts, since the run is a process of its
    // own that shares nothing else with the test.
    ASSERT_TRUE(key->WriteString("AddFeature", "AnalogControls@Gamma;"));
    const auto run = RunTvnhost({"--registry", registry, "set", "-a", "26=0.5"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Lines(run.out).front(), "Gamma [key 26]: 0.5 (0.45 to 1)");
    // The upper bound is 1, so 2 is refused with status 2. The same registry is used again because
    // key 26 exists only with the extra feature in place.
    const auto refused = RunTvnhost({"--registry", registry, "set", "-a", "26=2"});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(
        OwnErrorLines(refused),
        std::vector<std::string>{"tvnhost: Gamma [key 26] takes a number from 0.45 to 1, got '2'"});
}

#if !defined(_WIN32)
// A change the camera took but the registry store cannot keep: set shows what the camera has,
// then says that it was not saved, with status 5.
TEST(TvnhostSettings, SetSaysWhenTheStoreCannotKeepTheChange) {
    const auto folder = NewFolder("store");
    WriteTextFile(folder / "a-file", "");
    // The first store is a device and not a regular file. The second lies below a-file, which is
    // itself a file, so no folder or file can be made there whatever the user's rights are.
    for (const std::string& store :
         {std::string("/dev/null"), (folder / "a-file" / "r.reg").string()}) {
        const auto run = RunTvnhost({"set", "-a", "10=123"}, {{"TVN_REGISTRY", store}});
        EXPECT_EQ(run.exit_code, 5) << store << "\n" << run.out << run.err;
        EXPECT_EQ(Lines(run.out).front(), "Exposure Time [key 10]: 123 (2 to 792)") << run.out;
        const auto own = OwnErrorLines(run);
        ASSERT_EQ(own.size(), 1u) << run.err;
        // A position of 0 means that the line starts with this text. What follows the store's
        // path, the reason for the failure, is left open.
        EXPECT_EQ(own.front().find("tvnhost: the camera took the changes, but they were not "
                                   "saved: Registry file " +
                                   store),
                  0u)
            << own.front();
    }
}
#endif

TEST(TvnhostSettings, SetHelpExplainsBothOptions) {
    const auto run = RunTvnhost({"set", "--help"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "Usage: tvnhost set")) << run.out;
    EXPECT_TRUE(Has(run.out, "-s,--setting")) << run.out;
    EXPECT_TRUE(Has(run.out, "-a,--adjustment")) << run.out;
}

// One refused set command. The name becomes part of the test's name, so it has to be unique in the
// table and made of letters and digits only.
struct BadSetCase {
    std::string name;
    std::vector<std::string> arguments;
    int exit_code;
    // Without the "tvnhost: " in front, which the test adds.
    std::string message;
};

class TvnhostBadSet : public testing::TestWithParam<BadSetCase> {};

// One line on standard error and a non-zero exit status; nothing is changed.
TEST_P(TvnhostBadSet, GivesOneLineAndANonZeroExit) {
    const BadSetCase& c = GetParam();
    const auto run = RunTvnhost(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    const auto own = OwnErrorLines(run);
    // An assertion and not an expectation, because front() on an empty vector is undefined.
    ASSERT_EQ(own.size(), 1u) << run.err;
    EXPECT_EQ(own.front(), "tvnhost: " + c.message);
    // A set that succeeds ends with the image line, so its absence shows that the run gave up
    // before that point.
    EXPECT_FALSE(Has(run.out, "image:")) << run.out;
}

// The cases go from the text inwards: malformed pairs, unknown keys and choices, values outside
// the range, and a value the camera refuses. All but the last end with status 2. In the last, 577
// lies within 576 to 9000 and passes the range check, but the value read back is still 1476, which
// gives status 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TvnhostBadSet,
    testing::Values(
        BadSetCase{
            "Nothing", {"set"}, 2, "nothing to set: give --setting, --adjustment or --feature"},
        BadSetCase{"NoEquals", {"set", "-s", "1"}, 2, "--setting expects KEY=VALUE, got '1'"},
        BadSetCase{"NoValue", {"set", "-a", "8="}, 2, "--adjustment expects KEY=VALUE, got '8='"},
        BadSetCase{
            "KeyNotANumber", {"set", "-s", "x=1"}, 2, "--setting expects KEY=VALUE, got 'x=1'"},
        BadSetCase{"UnknownSetting",
                   {"set", "-s", "42=0"},
                   2,
                   "no setting has the key 42 ('tvnhost info' lists them)"},
        BadSetCase{"UnknownChoice",
                   {"set", "-s", "7=2"},
                   2,
                   "Smearless [key 7] has no choice '2' (its choices: 0, 1)"},
        BadSetCase{"ChoiceNotANumber",
                   {"set", "-s", "7=on"},
                   2,
                   "Smearless [key 7] has no choice 'on' (its choices: 0, 1)"},
        BadSetCase{"UnknownAdjustment",
                   {"set", "-a", "12=1"},
                   2,
                   "no adjustment has the key 12 ('tvnhost info' lists them)"},
        BadSetCase{"OutOfRange",
                   {"set", "-a", "8=100"},
                   2,
                   "Packet Size [key 8] takes a whole number from 576 to 9000, got '100'"},
        BadSetCase{"NotAWholeNumber",
                   {"set", "-a", "10=4.5"},
                   2,
                   "Exposure Time [key 10] takes a whole number from 2 to 792, got '4.5'"},
        BadSetCase{"RefusedByTheCamera",
                   {"set", "-a", "8=577"},
                   1,
                   "the grabber kept Packet Size [key 8] at 1476: 577 was not taken"}),
    [](const testing::TestParamInfo<BadSetCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tvnhost::test
