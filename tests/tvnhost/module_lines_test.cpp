// tvnhost learns what the module did from the module's own debug lines: written from the
// module's fixed texts, they are the lines tvnhost recognises. A text changed on one side
// only fails here.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "camera/camera_texts.h"
#include "io/io_texts.h"
#include "module_debug_output.h"
#include "platform/debug_log.h"
#include "platform/debug_output.h"
#include "sdk/aravis/aravis_texts.h"
#include "time_source_report.h"
#include "timesource/timesource_texts.h"

namespace tvnhost::test {
namespace {

namespace camera = tvn::camera::texts;
namespace io = tvn::io::texts;
namespace aravis = tvn::aravis::texts;
namespace timesource = tvn::timesource::texts;

// Checks both ways tvnhost learns from the module's texts. The fixture's tests write a line
// through the platform's logging calls while `debug_` is alive, then ask `debug_` what it took
// from it. The parameterized tests write nothing: they hand a list of lines straight to
// `TimeSourceOfLastStart` and compare the name it returns.
class ModuleLines : public testing::Test {
protected:
    // Declared before `debug_`, which is handed this stream: members are constructed in order and
    // destroyed in reverse, so the stream outlives its user.
    std::ostringstream out_;
    ModuleDebugOutput debug_{false, out_};
};

TEST_F(ModuleLines, TheLostFrameCountIsRead) {
    tvn::platform::LogPlainFormatted(512, camera::kLostFrames, 17);
    EXPECT_EQ(debug_.LostFrames(), 17);
}

TEST_F(ModuleLines, TheAravisPacketCountsAreRead) {
    // Two different counts, so that reading them in the wrong order would show.
    tvn::platform::LogFormatted(aravis::kStreamPackets, 3ULL, 4ULL);
    const auto packets = debug_.AravisPackets();
    ASSERT_TRUE(packets.has_value());
    EXPECT_EQ(packets->resent, 3);
    EXPECT_EQ(packets->missing, 4);
}

TEST_F(ModuleLines, AFailedReadOfTheWatchedLineIsSeen) {
    tvn::platform::DebugOutputWide(io::kSearchInterrupted);
    // Taken after the first line, so the first check has nothing to look at; the second line falls
    // behind this mark and turns the answer.
    const std::size_t from = debug_.LineCount();
    EXPECT_FALSE(debug_.MonitoringFailedSince(from));
    tvn::platform::DebugOutputWide(io::kMonitoringFailed);
    EXPECT_TRUE(debug_.MonitoringFailedSince(from));
}

struct TimeSourceCase {
    std::vector<std::string> lines;
    std::string source;
};

class ModuleTimeSourceLines : public testing::TestWithParam<TimeSourceCase> {};

TEST_P(ModuleTimeSourceLines, NameTheSourceOfTheLastStart) {
    EXPECT_EQ(TimeSourceOfLastStart(GetParam().lines), GetParam().source);
}

const std::string kNamed = std::string(timesource::kTimeSourceNamed) + "gps.dll";
const std::string kSystemNamed =
    std::string(timesource::kTimeSourceNamed) + timesource::kSystemClock;

// A later line overrides the name: `kNamed` alone gives "gps.dll", followed by `kSystemNamed` it
// gives "system". The three failure texts keep the name and the reason, as "system (gps.dll:
// reason)".
INSTANTIATE_TEST_SUITE_P(
    EachFallBack, ModuleTimeSourceLines,
    testing::Values(
        TimeSourceCase{{kNamed}, "gps.dll"}, TimeSourceCase{{kNamed, kSystemNamed}, "system"},
        TimeSourceCase{{kNamed, timesource::kNoTimeSourceKey}, "system"},
        TimeSourceCase{{kNamed, timesource::kTimeSourceNotLoaded},
                       std::string("system (gps.dll: ") + timesource::kTimeSourceNotLoaded + ")"},
        TimeSourceCase{
            {kNamed, timesource::kTimeSourceNotInitialised},
            std::string("system (gps.dll: ") + timesource::kTimeSourceNotInitialised + ")"},
        TimeSourceCase{{kNamed, timesource::kTimeSourceFailed},
                       std::string("system (gps.dll: ") + timesource::kTimeSourceFailed + ")"}));

}  // namespace
}  // namespace tvnhost::test
