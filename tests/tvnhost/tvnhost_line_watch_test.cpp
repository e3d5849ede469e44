// tvnhost's watch of an input line that stops being readable while the module monitors it: the
// module ends its monitoring without a call, and tvnhost names the line instead of waiting for
// ever. The grab runs in this process, so that the camera's read fails at a known moment: when
// tvnhost reports the step before the watch it relies on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "commands.h"
#include "grabber_module.h"
#include "host_error.h"
#include "path_text.h"
#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"
#include "triggering_output.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// One camera whose first line stays low.
constexpr const char* kLowLine = R"({"cameras": [{"model": "CM-080GE", "serialNumber": "R1",
    "macAddress": "00-0C-DF-04-00-0D", "cameraIds": ["GigE::FD::D"], "sensor": {"width": 64, "height": 8},
    "features": "builtin", "values": {"Line0Status": false}}]})";

class TvnhostLineWatch : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(tvn::sim::Control::LoadJson(kLowLine), J_OK); }
    void TearDown() override { tvn::sim::Control::Reset(); }

    // Runs a grab; the line's status cannot be read from the moment a line of output begins
    // with `trigger`. The message of the failure the grab ends with; empty when it ends well.
    std::string GrabFailingAt(GrabOptions options, const std::string& trigger) {
        CommonOptions common;
        common.module = PathFromText(TvnhostPath()).parent_path() / ModuleFileName();
        common.registry = tvn::test::UniqueRegistryPath();
        options.progress = GrabOptions::Progress::kNone;
        options.input_delay_ms = 1;
        TriggeringBuffer buffer(trigger, [] {
            tvn::sim::Control::FailAlways("J_Node_GetValueString", J_ERR_ERROR, "", "Line0Status");
        });
        std::ostream out(&buffer);
        ModuleDebugOutput debug(false, out);
        try {
            RunGrab(common, options, debug, out);
        } catch (const HostError& error) {
            EXPECT_EQ(error.code(), ExitCode::kFailure);
            output_ = buffer.text();
            return error.what();
        }
        output_ = buffer.text();
        return {};
    }
    std::string output_;
};

constexpr const char* kFailure =
    "input line 0 (Input 0) could not be read: the module stopped watching it (Pooling ended "
    "because IO Error)";

TEST_F(TvnhostLineWatch, ReadFailureWhileWaitingForTheStartEndsTheWait) {
    GrabOptions options;
    options.start_on = "high";
    options.frames = 1;
    EXPECT_EQ(GrabFailingAt(options, "waiting for"), kFailure);
    EXPECT_EQ(output_.find("grab summary"), std::string::npos) << output_;
}

TEST_F(TvnhostLineWatch, ReadFailureWhileWatchingForTheStopEndsTheGrab) {
    GrabOptions options;
    options.start_on = "low";
    options.stop_on = "high";
    options.seconds = 60;  // without the watch, the grab would end only here
    EXPECT_EQ(GrabFailingAt(options, "start condition met"), kFailure);
    EXPECT_NE(output_.find("  stopped:      by an error"), std::string::npos) << output_;
}

}  // namespace
}  // namespace tvnhost::test
