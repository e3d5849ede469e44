// tvnhost's watch of an input line that stops being readable while the module monitors it: the
// module ends its monitoring without a call, and tvnhost names the line instead of waiting for
// ever. The grab runs in this process, so that the camera's read fails at a known moment: when
// tvnhost reports the step before the watch it relies on.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

#include "commands.h"
#include "grabber_module.h"
#include "host_error.h"
#include "path_text.h"
#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// Output that runs `action` once, when a line beginning with `trigger` is complete. It keeps no
// put area, so that every character passes through it.
class TriggeringBuffer : public std::streambuf {
public:
    TriggeringBuffer(std::string trigger, std::function<void()> action)
        : trigger_("\n" + std::move(trigger)), action_(std::move(action)) {}
    const std::string& text() const { return text_; }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        text_.append(text, static_cast<size_t>(count));
        Check();
        return count;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        text_.push_back(traits_type::to_char_type(c));
        Check();
        return c;
    }

private:
    void Check() {
        if (done_) return;
        const size_t start = text_.find(trigger_);
        if (start == std::string::npos || text_.find('\n', start + 1) == std::string::npos) return;
        done_ = true;
        action_();
    }

    std::string text_ = "\n";  // so that the first line is found too
    std::string trigger_;
    std::function<void()> action_;
    bool done_ = false;
};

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
