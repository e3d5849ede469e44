// How a grab ends when the user or the system ends it: by a signal, by SIGKILL, by an image
// time-out; what frames.csv then holds and what the summary says.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_environment.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// The images saved in a grab's output folder.
size_t ImageFiles(const std::filesystem::path& folder) {
    size_t images = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto extension = entry.path().extension();
        if (extension == ".png" || extension == ".raw") ++images;
    }
    return images;
}

// The file names listed in frames.csv, in order.
std::vector<std::string> CsvFiles(const std::filesystem::path& csv) {
    std::vector<std::string> files;
    const auto lines = Lines(ReadFile(csv));
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto first = lines[i].find(',');
        const auto second = lines[i].find(',', first + 1);
        files.push_back(lines[i].substr(first + 1, second - first - 1));
    }
    return files;
}

#if !defined(_WIN32)
// SIGTERM (from `timeout`, a service manager) and SIGHUP (a closed terminal) end a grab as
// Ctrl-C does: the camera is stopped, every saved image is listed and the summary is shown.
TEST(TvnhostStop, TerminationSignalsStopTheGrabCleanly) {
    if (!std::filesystem::exists("/usr/bin/timeout")) GTEST_SKIP() << "no timeout here";
    for (const std::string signal : {"TERM", "HUP"}) {
        const auto out = NewFolder("signal") / "frames";
        const auto run = RunProgram(
            "/usr/bin/timeout", {"--preserve-status", "-s", signal, "1", TvnhostPath(), "--debug",
                                 "grab", "--out", out.string(), "--progress", "none"});
        EXPECT_EQ(run.exit_code, 0) << signal << "\n" << run.out << run.err;
        EXPECT_EQ(SummaryValue(run.out, "stopped"), "by SIG" + signal) << run.out;
        const size_t images = ImageFiles(out);
        EXPECT_GT(images, 0u) << signal;
        EXPECT_EQ(CsvFiles(out / "frames.csv").size(), images) << signal;
        EXPECT_EQ(SummaryValue(run.out, "frames"), std::to_string(images)) << run.out;
        EXPECT_NE(run.err.find("[module] JAI GigE- Terminate Stream thread....Done"),
                  std::string::npos)
            << run.err;
    }
}

// A signal while tvnhost waits for the start condition ends the wait, and tvnhost names it.
TEST(TvnhostStop, SignalWhileWaitingForTheStartIsNamed) {
    if (!std::filesystem::exists("/usr/bin/timeout")) GTEST_SKIP() << "no timeout here";
    const auto folder = NewFolder("waiting");
    WriteTextFile(folder / "world.json",
                  R"({"cameras": [{"model": "CM-080GE", "serialNumber": "W1",
                      "macAddress": "00-0C-DF-04-00-0B", "cameraIds": ["GigE::FD::B"],
                      "features": "builtin", "values": {"Line0Status": false}}]})");
    for (const std::string signal : {"TERM", "HUP", "INT"}) {
        const auto run = RunProgram("/usr/bin/timeout",
                                    {"--preserve-status", "-s", signal, "1", TvnhostPath(), "grab",
                                     "--start-on", "high", "--progress", "none"},
                                    {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
        EXPECT_EQ(run.exit_code, 0) << signal << "\n" << run.out << run.err;
        EXPECT_EQ(Lines(run.out),
                  (std::vector<std::string>{
                      "waiting for high on Input 0 to start grabbing",
                      "interrupted by " + std::string(signal == "INT" ? "Ctrl-C" : "SIG" + signal) +
                          " before the start condition was met"}))
            << signal;
    }
}
#endif

// A tvnhost killed in the middle of a grab has listed every image it saved but the last one.
TEST(TvnhostStop, KilledGrabLeavesARowForEverySavedImage) {
    const auto out = NewFolder("killed") / "frames";
    const auto child = StartTvnhost({"grab", "--out", out.string(), "--progress", "none"});
    ASSERT_NE(child, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(out / "frame_000030.png") &&
           !std::filesystem::exists(out / "frame_000030.raw")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no 31st image";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child->Kill();
    ASSERT_TRUE(child->Wait(60'000).has_value());
    const size_t images = ImageFiles(out);
    const auto listed = CsvFiles(out / "frames.csv");
    EXPECT_GE(listed.size() + 1, images);
    EXPECT_LE(listed.size(), images);
    for (const auto& file : listed) EXPECT_TRUE(std::filesystem::exists(out / file)) << file;
}

// The time-out counts from when the reading thread is ready for the next image: one shorter
// than the frame interval ends every grab alike, with the value as it was given.
TEST(TvnhostStop, ImageTimeOutIsDecidedTheSameWayEveryTime) {
    struct Case {
        std::string timeout;
        int exit_code;
        std::string error;  // tvnhost's own line on standard error
    };
    for (const Case& c :
         {Case{"0.001", 1, "tvnhost: no image arrived for 0.001 s"},
          Case{"0.02", 1, "tvnhost: no image arrived for 0.02 s"}, Case{"5", 0, ""}}) {
        for (int run_number = 0; run_number < 3; ++run_number) {
            const auto run =
                RunTvnhost({"grab", "-n", "3", "--timeout", c.timeout, "--progress", "none"});
            EXPECT_EQ(run.exit_code, c.exit_code) << c.timeout << "\n" << run.out << run.err;
            const auto own = OwnErrorLines(run);
            EXPECT_EQ(own, c.error.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.error})
                << c.timeout;
        }
    }
}

}  // namespace
}  // namespace tvnhost::test
