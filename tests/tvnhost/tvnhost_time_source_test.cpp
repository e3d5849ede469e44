// The grab summary names the time source that stamped the frames and its sync status.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/test_environment.h"
#include "time_source_report.h"
#include "timesource/test_time_sources.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// Checks which time source a grab reports, first from lists of debug lines and then from whole
// runs of tvnhost. The table pairs the lines with the name that TimeSourceOfLastStart must derive
// from them. The last test grabs three times on one registry key, and its steps depend on their
// order: no time source set, then one that works, then one that fails to load.
struct ReportCase {
    std::vector<std::string> lines;
    std::string source;
};

// Names a case by its lines, for a listing of the tests that reads plainly.
void PrintTo(const ReportCase& report, std::ostream* out) {
    *out << report.lines.size() << " lines";
    // An empty case prints as "0 lines", and one with a single line as "1 lines / Time Source:
    // System".
    for (const std::string& line : report.lines) *out << " / " << line;
}

class TimeSourceReport : public testing::TestWithParam<ReportCase> {};

TEST_P(TimeSourceReport, FollowsTheLastStart) {
    EXPECT_EQ(TimeSourceOfLastStart(GetParam().lines), GetParam().source);
}

// A failure after a named source gives "system" with the name and the reason in brackets. In the
// last case the failure of a.dll no longer shows, because the later start names b.dll.
INSTANTIATE_TEST_SUITE_P(
    Lines, TimeSourceReport,
    testing::Values(
        ReportCase{{}, "system"}, ReportCase{{"Time Source: System"}, "system"},
        ReportCase{{"Time Source: gps.dll"}, "gps.dll"},
        ReportCase{
            {"Time Source: gps.dll", "Loading the time source failed. Defaulting to system clock."},
            "system (gps.dll: Loading the time source failed. Defaulting to system clock.)"},
        // a later start that names the system clock, or cannot open the key, uses it
        ReportCase{{"Time Source: gps.dll", "Time Source: System"}, "system"},
        ReportCase{{"Time Source: gps.dll",
                    "Could not find specific time source. Defaulting to system clock."},
                   "system"},
        ReportCase{{"Time Source: a.dll", "The time source failed. Defaulting to system clock.",
                    "Time Source: b.dll"},
                   "b.dll"}));

TEST(TvnhostTimeSource, TheSummaryNamesTheTimeSourceAndItsStatus) {
    // The trailing backslash is part of the path; the same string goes to --registry and to the
    // key opened below, so both mean one place.
    const std::string base = tvn::test::UniqueRegistryPath() + "Zendrilux\\";
    const auto run = RunTvnhost({"--registry", base, "grab", "-n", "2", "--progress", "none"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(SummaryValue(run.out, "time source"), "system") << run.out;

    const std::string plug_in = tvn::timesource_test::TestTimeSourcePath("recording");
    const auto key = tvn::platform::RegistryKey::CreateOrOpen(
        tvn::platform::RegistryRoot::kCurrentUser, base, tvn::platform::RegistryAccess::kReadWrite);
    ASSERT_TRUE(key);
    // Written only after the first grab, which had to find no such value.
    ASSERT_TRUE(key->WriteString("TimeSourceDLL", plug_in));
    const auto stamped = RunTvnhost({"--registry", base, "grab", "-n", "2", "--progress", "none"});
    ASSERT_EQ(stamped.exit_code, 0) << stamped.out << stamped.err;
    // The status appears twice, in decimal and as eight hexadecimal digits.
    EXPECT_EQ(SummaryValue(stamped.out, "time source"), plug_in + ", sync status 0 (0x00000000)")
        << stamped.out;

    const std::string nameless = tvn::timesource_test::TestTimeSourcePath("nameless");
    // Replaces the earlier value, so the next run sees this source alone.
    ASSERT_TRUE(key->WriteString("TimeSourceDLL", nameless));
    const auto failed = RunTvnhost({"--registry", base, "grab", "-n", "2", "--progress", "none"});
    // A time source that cannot be loaded does not fail the grab: the status stays 0 and the
    // summary carries the reason.
    ASSERT_EQ(failed.exit_code, 0) << failed.out << failed.err;
    EXPECT_EQ(
        SummaryValue(failed.out, "time source"),
        "system (" + nameless + ": Loading the time source failed. Defaulting to system clock.)")
        << failed.out;
}

}  // namespace
}  // namespace tvnhost::test
