// tvnhost's command line and its answers to bad input, each run in a process of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// A request for help and two pieces of text its output must contain.
struct HelpCase {
    std::vector<std::string> arguments;
    std::string usage;   // the usage line names the subcommand
    std::string option;  // one option the help explains
};

class TvnhostHelp : public testing::TestWithParam<HelpCase> {};

// Help is a success, not an error: it goes to standard output, and standard error must stay empty.
TEST_P(TvnhostHelp, ExplainsTheSubcommandAndSucceeds) {
    const auto run = RunTvnhost(GetParam().arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(GetParam().usage), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(GetParam().option), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
}

// The two grab cases use the long and the short switch and look for different options, so together
// they check both switches and more of the text.
INSTANTIATE_TEST_SUITE_P(
    EverySubcommand, TvnhostHelp,
    testing::Values(HelpCase{{"--help"}, "Usage: tvnhost [OPTIONS] SUBCOMMAND", "--module"},
                    HelpCase{{"cameras", "--help"}, "Usage: tvnhost cameras", "--sdk"},
                    HelpCase{{"info", "--help"}, "Usage: tvnhost info", "--all"},
                    HelpCase{{"grab", "--help"}, "Usage: tvnhost grab", "--frames"},
                    HelpCase{{"grab", "-h"}, "Usage: tvnhost grab", "--roi"}));

// A command line that must fail, with the cameras it runs against and the expected answer.
struct BadInputCase {
    std::string name;
    std::vector<std::string> arguments;  // "{scratch}" stands for a fresh folder of the test
    std::string world;                   // simulated cameras as JSON; empty: the built-in ones
    // In the table below, 2 stands for a bad command line, 3 for a module or SDK library that is
    // missing or does not load, 4 for a grabber that fails to load and 6 for no camera.
    int exit_code;
    std::string message;  // tvnhost's first line on standard error contains it
};

// Lets GoogleTest report the case by name instead of by its bytes.
std::ostream& operator<<(std::ostream& out, const BadInputCase& c) {
    return out << c.name;
}

class TvnhostBadInput : public testing::TestWithParam<BadInputCase> {};

// One clear message on standard error and the exit status of its kind.
TEST_P(TvnhostBadInput, GivesOneMessageAndItsExitStatus) {
    const BadInputCase& c = GetParam();
    const auto folder = NewFolder("bad");
    // An existing file that is no library: the NotAModule case gets past the check for existence
    // and fails only when loading.
    WriteTextFile(folder / "a-file", "not a folder, not a module\n");
    std::vector<std::string> arguments;
    // Taken by value, because the placeholder is replaced in the copy while the parameter stays
    // const.
    for (std::string argument : c.arguments) {
        if (const auto at = argument.find("{scratch}"); at != std::string::npos) {
            // 9 is the length of "{scratch}", so "{scratch}/none.so" becomes the folder's path
            // followed by "/none.so". Only the first placeholder of an argument is replaced.
            argument.replace(at, 9, folder.string());
        }
        arguments.push_back(argument);
    }
    std::vector<std::pair<std::string, std::string>> environment;
    // The variable is set only for cases with cameras of their own; the others run without it and
    // see the built-in ones.
    if (!c.world.empty()) {
        WriteTextFile(folder / "world.json", c.world);
        environment.emplace_back("TVN_SIM_CAMERAS", (folder / "world.json").string());
    }
    const auto run = RunTvnhost(arguments, environment);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    const auto own = OwnErrorLines(run);
    // Stops before front() is called on an empty list.
    ASSERT_FALSE(own.empty()) << run.err;
    EXPECT_TRUE(own.front().starts_with("tvnhost: ")) << own.front();
    // Only the first line is compared, and by a part of it, so a case may give the full message or
    // just a telling word.
    EXPECT_NE(own.front().find(c.message), std::string::npos) << own.front();
}

// A valid description with an empty list: the simulation itself works but offers no camera.
constexpr const char* kNoCameras = R"({"cameras": []})";
// A camera without the nodes a grabber needs: loading it fails inside the grabber.
constexpr const char* kBareCamera = R"({"cameras": [{"model": "Bare", "serialNumber": "1",
    "macAddress": "00-11-22-33-44-55", "cameraIds": ["GigE::bare"], "features": []}]})";

INSTANTIATE_TEST_SUITE_P(
    Cases, TvnhostBadInput,
    testing::Values(
        BadInputCase{"NoSubcommand", {}, "", 2, "A subcommand is required"},
        BadInputCase{"UnknownSubcommand", {"record"}, "", 2, "unknown subcommand 'record'"},
        BadInputCase{"UnknownOption", {"grab", "--speed", "9"}, "", 2, "--speed"},
        BadInputCase{"ZeroFrames", {"grab", "--frames", "0"}, "", 2, "--frames"},
        // Every bad count gets the same message, with the range it must lie in.
        BadInputCase{"FramesBeyond64Bits",
                     {"grab", "--frames", "18446744073709551616"},
                     "",
                     2,
                     "tvnhost: --frames: must be a whole number from 1 to 18446744073709551615, "
                     "got 18446744073709551616"},
        BadInputCase{"FractionOfAFrame",
                     {"grab", "-n", "2.5"},
                     "",
                     2,
                     "tvnhost: --frames: must be a whole number from 1 to 18446744073709551615, "
                     "got 2.5"},
        BadInputCase{"NoBuffers",
                     {"grab", "--buffers", "0"},
                     "",
                     2,
                     "tvnhost: --buffers: must be a whole number from 1 to 32767, got 0"},
        BadInputCase{"EndlessTimeout",
                     {"grab", "--timeout", "inf"},
                     "",
                     2,
                     "tvnhost: --timeout: must be a number above 0, got inf"},
        BadInputCase{"BadRegion", {"grab", "--roi", "64x"}, "", 2, "WIDTHxHEIGHT"},
        BadInputCase{"TooManyBuffers", {"grab", "--buffers", "40000"}, "", 2, "--buffers"},
        BadInputCase{"MissingModule",
                     {"--module", "{scratch}/libTvnJAI.so", "info"},
                     "",
                     3,
                     "does not exist"},
        BadInputCase{"NotAModule",
                     {"--module", "{scratch}/a-file", "grab", "-n", "1"},
                     "",
                     3,
                     "cannot load the module"},
        BadInputCase{
            "MissingCameraSdk", {"cameras", "--sdk", "{scratch}/none.so"}, "", 3, "does not exist"},
        // The camera SDK library is looked for beside the module: the module is what is missing.
        BadInputCase{"CamerasWithoutTheModule",
                     {"--module", "{scratch}/none/TvnJAI.dll", "cameras"},
                     "",
                     3,
                     "/none/TvnJAI.dll does not exist (--module gives another path)"},
        BadInputCase{"EmptyOutputFolder", {"grab", "--out", ""}, "", 2, "--out: must not be empty"},
        BadInputCase{"EmptyModule", {"--module", "", "info"}, "", 2, "--module: must not be empty"},
        BadInputCase{"NoCameraToGrab",
                     {"grab", "-n", "1"},
                     kNoCameras,
                     6,
                     "no camera: the camera SDK sees none (the grabber cannot be loaded: JAI "
                     "Factory Initializztion Failed!)"},
        BadInputCase{"NoCameraToList", {"cameras"}, kNoCameras, 6, "no camera"},
        BadInputCase{"LoadFails",
                     {"info"},
                     kBareCamera,
                     4,
                     "the grabber cannot be loaded: Fail to initialize camera!"}),
    [](const testing::TestParamInfo<BadInputCase>& param) { return param.param.name; });

// An output folder that cannot be made is found before the grabber is loaded: the camera is
// not touched.
TEST(TvnhostOutput, UnwritableFolderStopsBeforeTheCamera) {
    const auto folder = NewFolder("unwritable");
    WriteTextFile(folder / "a-file", "");
    // A folder below a regular file cannot be created whatever the user's rights, so the test also
    // holds for an administrator.
    const auto target = folder / "a-file" / "frames";
    // --debug stands before the subcommand, as an option of the program itself; it is on so that a
    // grabber being loaded would show in the output.
    const auto run = RunTvnhost({"--debug", "grab", "-n", "1", "--out", target.string()});
    EXPECT_EQ(run.exit_code, 5);
    const auto own = OwnErrorLines(run);
    ASSERT_EQ(own.size(), 1u) << run.err;
    // Comparing the position with 0 demands that the message begins with this text and names the
    // whole path.
    EXPECT_EQ(own.front().find("tvnhost: cannot create the output folder " + target.string()), 0u)
        << own.front();
    // The absence of this line shows that the run ended before the grabber was loaded.
    EXPECT_EQ(run.err.find("Loading JAI"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tvnhost::test
