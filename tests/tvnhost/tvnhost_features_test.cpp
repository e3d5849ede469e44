// tvnhost info --all and set --feature: the whole feature catalogue, listed and changed by group
// and feature name, each run in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_environment.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// Compares whole lines, so indentation, spacing and trailing text all count: a line that goes on
// after the expected text does not match.
bool HasLine(const std::string& out, const std::string& line) {
    const std::vector<std::string> lines = Lines(out);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(TvnhostFeatures, InfoListsEveryGroupAndFeatureWithKindValueAndRangeOrEntries) {
    // A registry of the test's own: under Wine every test shares one registry.
    const std::string registry = tvn::test::UniqueRegistryPath();
    const auto run = RunTvnhost({"--registry", registry, "info", "--all"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The sample takes one line of each kind: a float with its range and access, a command without
    // a value, an integer, an enumeration with its entries, where the star marks the current one,
    // and a boolean. Only the presence of each line is checked, not the order.
    for (const char* line : {
             "advanced settings of JAI GigE Camera (9 groups):",
             "  DeviceControl [group 0]:",
             "    DeviceTemperature [float]: 41.5 (-40 to 120), read-only",
             "    DeviceReset [command]",
             "    DeviceFactoryTestMode [integer]: 0 (0 to 3), invisible",
             "    BinningVertical [integer]: 1 (1 to 2)",
             "    BinningMode [enumeration]: Additive (entry 0)",
             "      *   0  Additive",
             "          1  Averaging",
             "    GammaEnable [boolean]: false",
         }) {
        EXPECT_TRUE(HasLine(run.out, line)) << line << "\n" << run.out;
    }
    // The same camera without --all: the invisible feature must be gone and the note must count
    // it. The note is needed as a check too, since the absence of a line alone would also hold for
    // a run that printed nothing.
    const auto plain = RunTvnhost({"--registry", registry, "info"});
    EXPECT_FALSE(HasLine(plain.out, "    DeviceFactoryTestMode [integer]: 0 (0 to 3), invisible"));
    EXPECT_TRUE(HasLine(plain.out, "  (1 invisible features not shown; --all shows them)"))
        << plain.out;
}

// Set by name in one run, found again on the camera by the next: the grabber saved them.
TEST(TvnhostFeatures, SetReachesAnyFeatureByNameAndTheNextRunFindsItBack) {
    // Both runs get this one path, and the second must find what the first left; being unique, it
    // holds no values of other tests.
    const std::string registry = tvn::test::UniqueRegistryPath();
    // The values come in each accepted form: an enumeration entry by name (GainAuto=Continuous)
    // and by number (LUTMode=1), a whole number, a fraction, a boolean, and a command, which has
    // no '=' at all.
    const auto run =
        RunTvnhost({"--registry", registry, "set", "-f", "AnalogControls/GainRaw=12", "-f",
                    "AnalogControls/GainAuto=Continuous", "-f", "LUT/LUTMode=1", "-f",
                    "LUT/LUTEnable=true", "-f", "AnalogControls/Gamma=0.5", "-f",
                    "DeviceControl/DeviceReset", "-f", "ImageFormatControl/BinningVertical=2"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The whole output is compared: one line for each -f in the order given, then the resulting
    // image. An enumeration is answered with number and name whichever was given, so LUTMode=1
    // gives "1  Gamma 0.45". The image has one byte a pixel: 1024 x 384 = 393216.
    EXPECT_EQ(
        Lines(run.out),
        (std::vector<std::string>{
            "AnalogControls/GainRaw: 12 (-89 to 593)", "AnalogControls/GainAuto: 2  Continuous",
            "LUT/LUTMode: 1  Gamma 0.45", "LUT/LUTEnable: true",
            "AnalogControls/Gamma: 0.5 (0.45 to 1)", "DeviceControl/DeviceReset: run",
            "ImageFormatControl/BinningVertical: 2 (1 to 2)",
            "image: 1024 x 384 at (0, 0), 393216 bytes, format code 100 (mono)"}));

    // This run sets nothing, so the changed values can only come from the run before. The region
    // is checked as well because the image size must still agree with the vertical binning of 2.
    const auto next = RunTvnhost({"--registry", registry, "info"});
    ASSERT_EQ(next.exit_code, 0) << next.err;
    for (const char* line :
         {"region of interest: 1024 x 384 at (0, 0)", "    GainRaw [integer]: 12 (-89 to 593)",
          "    GainAuto [enumeration]: Continuous (entry 2)",
          "    LUTMode [enumeration]: Gamma 0.45 (entry 1)", "    LUTEnable [boolean]: true",
          "    BinningVertical [integer]: 2 (1 to 2)"}) {
        EXPECT_TRUE(HasLine(next.out, line)) << line << "\n" << next.out;
    }
}

// Names and entries that hold '=': the feature is the longest name before an '=' that the
// catalogue holds, and the rest is its value.
TEST(TvnhostFeatures, SetReachesFeaturesAndEntriesWhoseNamesHoldEquals) {
    const auto folder = NewFolder("equals");
    // Ratio and Ratio=A are both in the catalogue, so "Ratio=A=7" could be read two ways: the
    // longer name wins and gets 7, where the shorter would get "A=7". For "Mode=a=b" there is no
    // feature Mode=a, so Mode gets the entry a=b, number 1. "Reset=Now" is a command's whole name,
    // not a feature Reset with a value.
    WriteTextFile(folder / "world.json", BareWorld(R"(
        {"name": "Custom", "kind": "category", "features": [
          {"name": "Ratio", "kind": "integer", "min": 0, "max": 10},
          {"name": "Ratio=A", "kind": "integer", "min": 0, "max": 10},
          {"name": "Mode", "kind": "enumeration",
           "entries": [{"name": "Plain", "value": 0}, {"name": "a=b", "value": 1}]},
          {"name": "Reset=Now", "kind": "command"}]})"));
    const auto run = RunTvnhost({"set", "-f", "Custom/Ratio=A=7", "-f", "Custom/Ratio=3", "-f",
                                 "Custom/Mode=a=b", "-f", "Custom/Reset=Now"},
                                {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const auto lines = Lines(run.out);
    // The last line describes the image and is left out, as this test is about names only.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1),
              (std::vector<std::string>{"Custom/Ratio=A: 7 (0 to 10)", "Custom/Ratio: 3 (0 to 10)",
                                        "Custom/Mode: 1  a=b", "Custom/Reset=Now: run"}));
}

struct BadFeatureCase {
    // Becomes the end of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    std::string name;
    std::vector<std::string> arguments;
    // The whole error line after "tvnhost: ", not just a part of it.
    std::string message;
};

class TvnhostBadFeature : public testing::TestWithParam<BadFeatureCase> {};

// A successful set prints a line for each feature, so empty standard output shows that the bad
// argument was refused before any result was reported.
TEST_P(TvnhostBadFeature, GivesOneLineAndExitTwoBeforeAnythingChanges) {
    const BadFeatureCase& c = GetParam();
    const auto run = RunTvnhost(c.arguments);
    EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
    const auto own = OwnErrorLines(run);
    // Stops the test here unless there is exactly one line, since front() below needs one.
    ASSERT_EQ(own.size(), 1u) << run.err;
    EXPECT_EQ(own.front(), "tvnhost: " + c.message);
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// The cases run from the argument's form, through the lookup of group and feature, to the value.
// Each is built to fail for one reason: GainRaw exists, but not in the group LUT, and 3 lies
// within DeviceTemperature's range of -40 to 120, so only its being read-only can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TvnhostBadFeature,
    testing::Values(
        BadFeatureCase{"NoGroup",
                       {"set", "-f", "GainRaw=1"},
                       "--feature expects GROUP/FEATURE=VALUE, got 'GainRaw=1'"},
        BadFeatureCase{"EmptyFeature",
                       {"set", "-f", "AnalogControls/=1"},
                       "--feature expects GROUP/FEATURE=VALUE, got 'AnalogControls/=1'"},
        BadFeatureCase{"Unknown",
                       {"set", "-f", "AnalogControls/Nope=1"},
                       "no feature AnalogControls/Nope ('tvnhost info --all' lists them)"},
        BadFeatureCase{"WrongGroup",
                       {"set", "-f", "LUT/GainRaw=1"},
                       "no feature LUT/GainRaw ('tvnhost info --all' lists them)"},
        BadFeatureCase{"ReadOnly",
                       {"set", "-f", "DeviceControl/DeviceTemperature=3"},
                       "DeviceControl/DeviceTemperature is read-only"},
        BadFeatureCase{"OutOfRange",
                       {"set", "-f", "AnalogControls/GainRaw=1000"},
                       "AnalogControls/GainRaw takes a whole number from -89 to 593, got '1000'"},
        BadFeatureCase{"NoValue",
                       {"set", "-f", "AnalogControls/GainRaw"},
                       "AnalogControls/GainRaw needs a value: AnalogControls/GainRaw=VALUE"},
        BadFeatureCase{"NoSuchEntry",
                       {"set", "-f", "AnalogControls/GainAuto=Sometimes"},
                       "AnalogControls/GainAuto has no entry 'Sometimes' (its entries: 0 Off, 1 "
                       "Once, 2 Continuous)"},
        BadFeatureCase{"NotABoolean",
                       {"set", "-f", "LUT/LUTEnable=yes"},
                       "LUT/LUTEnable takes true, false, 1 or 0, got 'yes'"},
        BadFeatureCase{"ACommandGivenAValue",
                       {"set", "-f", "DeviceControl/DeviceReset=1"},
                       "DeviceControl/DeviceReset is a command, not a value"}),
    [](const testing::TestParamInfo<BadFeatureCase>& test) { return test.param.name; });

}  // namespace
}  // namespace tvnhost::test
