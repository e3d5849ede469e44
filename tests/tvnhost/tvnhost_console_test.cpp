// tvnhost.exe's handling of the console's stop events. Ctrl-C comes from the console to a tvnhost
// that shares this test's console. Ctrl-Break and a closing console come through the console
// handler as Windows calls it (Wine cannot send them: it refuses to generate Ctrl-Break and has
// no console window to close), with the grab in this process; the event comes once the first
// progress line shows that frames are being saved.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "commands.h"
#include "grabber_module.h"
#include "interrupt.h"
#include "path_text.h"
#include "support/test_environment.h"
#include "triggering_output.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

struct ConsoleRun {
    std::string output;
    std::filesystem::path folder;
    std::vector<std::string> module_lines;
};

// Grabs into a fresh folder until `on_first_progress` has sent its event.
ConsoleRun GrabUntilConsoleEvent(const std::function<void()>& on_first_progress) {
    CommonOptions common;
    common.module = PathFromText(TvnhostPath()).parent_path() / ModuleFileName();
    common.registry = tvn::test::UniqueRegistryPath();
    GrabOptions options;
    options.progress = GrabOptions::Progress::kLines;
    options.seconds = 60;  // should the event not stop it
    ConsoleRun run;
    run.folder = NewFolder("console") / "frames";
    options.out = run.folder;
    TriggeringBuffer buffer("grab: ", on_first_progress);
    std::ostream out(&buffer);
    ModuleDebugOutput debug(false, out);
    RunGrab(common, options, debug, out);
    run.output = buffer.text();
    run.module_lines = debug.Lines();
    return run;
}

// The summary names the event, frames.csv lists every saved image, and the camera was stopped.
void ExpectCleanStop(const ConsoleRun& run, const std::string& by) {
    EXPECT_EQ(SummaryValue(run.output, "stopped"), "by " + by) << run.output;
    size_t images = 0;
    for (const auto& entry : std::filesystem::directory_iterator(run.folder)) {
        if (entry.path().extension() == ".png") ++images;
    }
    EXPECT_GT(images, 0u);
    EXPECT_EQ(Lines(ReadFile(run.folder / "frames.csv")).size(), images + 1);
    EXPECT_EQ(SummaryValue(run.output, "frames"), std::to_string(images)) << run.output;
    bool stopped = false;
    for (const auto& line : run.module_lines) {
        stopped = stopped || line == "JAI GigE- Terminate Stream thread....Done";
    }
    EXPECT_TRUE(stopped);
}

TEST(TvnhostConsole, CtrlCFromTheConsoleStopsTheGrab) {
    // A console of this process's own, which tvnhost shares; this process lets Ctrl-C pass.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    const auto out = NewFolder("ctrl-c") / "frames";
    const auto child = StartTvnhost({"grab", "--out", out.string(), "--progress", "none"});
    ASSERT_NE(child, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(out / "frame_000005.png")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no 6th image";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SetConsoleCtrlHandler(nullptr, TRUE);
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const auto code = child->Wait(60'000);
    SetConsoleCtrlHandler(nullptr, FALSE);
    FreeConsole();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    size_t images = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        if (entry.path().extension() == ".png") ++images;
    }
    EXPECT_EQ(Lines(ReadFile(out / "frames.csv")).size(), images + 1);
}

TEST(TvnhostConsole, CtrlBreakStopsTheGrabAsCtrlCDoes) {
    const ConsoleRun run =
        GrabUntilConsoleEvent([] { EXPECT_NE(OnConsoleEvent(CTRL_BREAK_EVENT), 0); });
    ExpectCleanStop(run, "Ctrl-Break");
}

// Windows ends the process as soon as the handler of a closing console returns: it returns only
// once the run has ended.
TEST(TvnhostConsole, ClosingTheConsoleStopsTheGrabAndWaitsForItsEnd) {
    std::atomic<bool> run_ended{false};
    std::atomic<bool> returned_after_the_end{false};
    std::thread handler;
    const ConsoleRun run = GrabUntilConsoleEvent([&] {
        handler = std::thread([&] {
            EXPECT_NE(OnConsoleEvent(CTRL_CLOSE_EVENT), 0);
            returned_after_the_end = run_ended.load();
        });
    });
    run_ended = true;
    RunEnded();
    handler.join();
    ExpectCleanStop(run, "the console closing");
    EXPECT_TRUE(returned_after_the_end);
}

}  // namespace
}  // namespace tvnhost::test
