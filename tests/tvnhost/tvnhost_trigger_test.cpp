// tvnhost grabbing between a start and a stop condition on a camera input line, as a recording
// host uses the module's I/O functions. The camera's line follows a pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// One camera whose first input line is low for 200 ms, then high for 200 ms, over and over.
std::string WorldWithLinePattern() {
    const auto folder = NewFolder("trigger");
    WriteTextFile(folder / "world.json",
                  R"({"cameras": [{"model": "CM-080GE", "serialNumber": "S1",
                      "macAddress": "00-0C-DF-04-00-02", "cameraIds": ["GigE::FD::2"],
                      "features": "builtin",
                      "values": {"Line0Status": {"pattern": "0011", "stepMs": 100}}}]})");
    return (folder / "world.json").string();
}

TEST(TvnhostTrigger, GrabsFromTheStartConditionToTheStopCondition) {
    const auto run = RunTvnhost({"grab", "--start-on", "rising", "--stop-on", "falling",
                                 "--input-delay", "1", "--progress", "none"},
                                {{"TVN_SIM_CAMERAS", WorldWithLinePattern()}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const auto lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "waiting for rising on Input 0 to start grabbing");
    EXPECT_EQ(lines[1], "start condition met: rising on Input 0");
    EXPECT_EQ(SummaryValue(run.out, "stopped"), "by the stop condition (falling on input line 0)");
}

TEST(TvnhostTrigger, StopConditionAloneEndsAGrabThatStartedAtOnce) {
    const auto run = RunTvnhost({"grab", "--stop-on", "low", "--progress", "none"},
                                {{"TVN_SIM_CAMERAS", WorldWithLinePattern()}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("waiting for"), std::string::npos);
    EXPECT_EQ(SummaryValue(run.out, "stopped"), "by the stop condition (low on input line 0)");
}

// A camera whose line gives no level: tvnhost reads it once before it arms a condition, names
// the line and ends with status 1, before the camera grabs.
TEST(TvnhostTrigger, LineThatCannotBeReadIsNamedBeforeAnythingIsArmed) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string line;
    };
    // No Line0Status at all; a Line1Status that cannot be read (not available).
    const auto folder = NewFolder("unreadable");
    WriteTextFile(folder / "world.json", BareWorld(R"(
        {"name": "DigitalIO", "kind": "category", "features": [
          {"name": "Line1Status", "kind": "boolean", "access": "NA"}]})"));
    for (const Case& c :
         {Case{"no status node", {"--start-on", "rising"}, "input line 0 (Input 0)"},
          Case{"stop line without status node", {"--stop-on", "low"}, "input line 0 (Input 0)"},
          Case{"status that cannot be read",
               {"--start-on", "high", "--start-line", "1"},
               "input line 1 (Input 1)"}}) {
        std::vector<std::string> arguments{"--debug", "grab", "-n", "1", "--progress", "none"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run =
            RunTvnhost(arguments, {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
        EXPECT_EQ(run.exit_code, 1) << c.name << "\n" << run.out << run.err;
        EXPECT_EQ(OwnErrorLines(run),
                  std::vector<std::string>{"tvnhost: " + c.line +
                                           " cannot be read: the camera gives no level for it"})
            << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err.find("StartMonitoring"), std::string::npos) << c.name;
    }
}

TEST(TvnhostTrigger, BadConditionOrLineIsAUsageError) {
    for (const auto& arguments : {std::vector<std::string>{"grab", "--start-on", "sideways"},
                                  std::vector<std::string>{"grab", "--stop-line", "2"},
                                  std::vector<std::string>{"grab", "--input-delay", "1001"}}) {
        const auto run = RunTvnhost(arguments);
        EXPECT_EQ(run.exit_code, 2) << arguments[1];
    }
}

}  // namespace
}  // namespace tvnhost::test
