// tvnhost, and through it the grabber's whole grab loop over the host interfaces, on the Aravis
// backend and the fake GigE Vision camera, run as a user runs it.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_camera.h"
#include "platform/current_process.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "tvnhost/tvnhost_run.h"

namespace tvn::aravis::test {
namespace {

using tvnhost::test::NewFolder;
using tvnhost::test::RunTvnhost;
using tvnhost::test::SummaryValue;

std::filesystem::path BinFolder() {
    return std::filesystem::path(platform::CurrentExecutablePath()).parent_path();
}

std::filesystem::path AravisSdk() {
    return BinFolder() / "aravis" / "libJai_Factory.so";
}

// The module finds the Aravis backend first.
std::vector<std::pair<std::string, std::string>> OnAravis() {
    return {{"LD_LIBRARY_PATH", (BinFolder() / "aravis").string()}};
}

size_t PngCount(const std::filesystem::path& folder) {
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        count += entry.path().extension() == ".png" ? 1 : 0;
    }
    return count;
}

TEST(AravisTvnhost, CamerasListsTheFakeCamera) {
    FakeCamera fake;
    const auto run = RunTvnhost({"cameras", "--sdk", AravisSdk().string()}, OnAravis());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(kFakeSerial), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Aravis-"), std::string::npos) << run.out;
}

TEST(AravisTvnhost, GrabsAHundredFramesToFiles) {
    FakeCamera fake;
    const auto folder = NewFolder("aravis-grab");
    const auto run = RunTvnhost({"grab", "--frames", "100", "--out", folder.string()}, OnAravis());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(PngCount(folder), 100u);
    EXPECT_TRUE(std::filesystem::exists(folder / "frames.csv"));
    EXPECT_EQ(SummaryValue(run.out, "frames"), "100");
    // Lost frames are frames: never more than the camera sent while the grab ran (at its 25
    // frames a second), however slow the machine; a count of packets would be thousands a frame.
    const std::string lost = SummaryValue(run.out, "lost frames");
    ASSERT_NE(lost.find(" (reported by the camera)"), std::string::npos) << run.out;
    const std::string rate = SummaryValue(run.out, "frame rate");
    const size_t seconds_at = rate.rfind("; ");
    ASSERT_NE(seconds_at, std::string::npos) << run.out;
    const double seconds = std::stod(rate.substr(seconds_at + 2));
    EXPECT_LE(static_cast<double>(std::stoll(lost)), (seconds + 1) * 25) << run.out;
    EXPECT_NE(SummaryValue(run.out, "packets").find(" resent, "), std::string::npos) << run.out;
    EXPECT_NE(SummaryValue(run.out, "packets").find(" missing (reported by Aravis)"),
              std::string::npos)
        << run.out;
    // The fake camera's sensor, which the grabber opens at its full size.
    EXPECT_NE(SummaryValue(run.out, "image").find('x'), std::string::npos) << run.out;
}

TEST(AravisTvnhost, SettingsAndAdjustmentsReachTheCamera) {
    FakeCamera fake;
    // The image format setting lists the camera's PixelFormat entries; choosing Mono16 changes
    // the image the grabber reports, also for the next process.
    const auto info = RunTvnhost({"info"}, OnAravis());
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("Mono16"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("bits per pixel:     8"), std::string::npos) << info.out;
    const auto set = RunTvnhost({"set", "-s", "1=0"}, OnAravis());
    ASSERT_EQ(set.exit_code, 0) << set.err;
    const auto after = RunTvnhost({"info"}, OnAravis());
    EXPECT_NE(after.out.find("bits per pixel:     16"), std::string::npos) << after.out;
}

TEST(AravisTvnhost, EnumerationsOfTheCatalogueTakeTheirEntriesByName) {
    FakeCamera fake;
    const auto set = RunTvnhost({"set", "-f", "ImageFormatControl/PixelFormat=Mono16", "-f",
                                 "AcquisitionControl/TriggerSource=Line0"},
                                OnAravis());
    ASSERT_EQ(set.exit_code, 0) << set.err;
    const auto info = RunTvnhost({"info"}, OnAravis());
    EXPECT_NE(info.out.find("bits per pixel:     16"), std::string::npos) << info.out;
}

TEST(AravisTvnhost, TheExposureAdjustmentReachesAFloatingPointExposureTime) {
    FakeCamera fake;
    const auto info = RunTvnhost({"info"}, OnAravis());
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("Exposure Time (us) [key 11]: 10000 (10 to 10000000)"),
              std::string::npos)
        << info.out;
    const auto set = RunTvnhost({"set", "-a", "11=2500"}, OnAravis());
    ASSERT_EQ(set.exit_code, 0) << set.err;
    const auto after = RunTvnhost({"info"}, OnAravis());
    EXPECT_NE(after.out.find("Exposure Time (us) [key 11]: 2500 (10 to 10000000)"),
              std::string::npos)
        << after.out;
}

TEST(AravisTvnhost, ACameraAnotherHostControlsIsNotTaken) {
    FakeCamera fake;
    arv_update_device_list();
    GError* error = nullptr;
    ArvDevice* other = arv_open_device(nullptr, &error);  // the first camera: the fake one
    ASSERT_NE(other, nullptr) << (error != nullptr ? error->message : "");
    const auto info = RunTvnhost({"info"}, OnAravis());
    g_object_unref(other);
    EXPECT_NE(info.exit_code, 0);
    EXPECT_NE(info.err.find("Could not find any free camera!"), std::string::npos) << info.err;
}

TEST(AravisTvnhost, ACameraThatDisappearsMidGrabEndsTheGrabCleanly) {
    FakeCamera fake;
    const auto folder = NewFolder("aravis-gone");
    platform::ChildProcess::Options options;
    options.arguments = {"grab", "--frames", "100000", "--timeout", "3", "--out", folder.string()};
    options.environment = OnAravis();
    options.stdout_path = (folder / "stdout.txt").string();
    options.stderr_path = (folder / "stderr.txt").string();
    const auto child = platform::ChildProcess::Spawn((BinFolder() / "tvnhost").string(), options);
    ASSERT_NE(child, nullptr);
    for (int tries = 0; tries < 3000 && PngCount(folder) < 5; ++tries) {
        platform::SleepMilliseconds(10);
    }
    ASSERT_GE(PngCount(folder), 5u) << tvnhost::test::ReadFile(folder / "stderr.txt");
    fake.Stop();
    // No image for the time-out: tvnhost gives up with its failure status, stopping the camera
    // and freeing the buffers; it neither hangs nor crashes.
    const std::optional<int> status = child->Wait(60000);
    if (!status) child->Kill();
    ASSERT_TRUE(status.has_value()) << "tvnhost hangs after the camera went away";
    EXPECT_EQ(*status, 1) << tvnhost::test::ReadFile(folder / "stderr.txt");
}

}  // namespace
}  // namespace tvn::aravis::test

namespace tvn::aravis::test {
namespace {

TEST(AravisTvnhost, CtrlCAfterTheCameraIsGoneStopsWithoutWaitingForIt) {
    FakeCamera fake;
    const auto folder = NewFolder("aravis-gone-interrupted");
    const auto frames = folder / "frames";
    const auto pid_file = folder / "pid";
    const auto err = folder / "stderr.txt";
    // The shell leaves its process id and becomes tvnhost, so that the test can interrupt it.
    platform::ChildProcess::Options options;
    options.arguments = {"-c",
                         "echo $$ > \"$0\"; shift; exec \"$@\"",
                         pid_file.string(),
                         "--",
                         (BinFolder() / "tvnhost").string(),
                         "--debug",
                         "grab",
                         "--timeout",
                         "600",
                         "--progress",
                         "none",
                         "--out",
                         frames.string()};
    options.environment = OnAravis();
    options.stdout_path = (folder / "stdout.txt").string();
    options.stderr_path = err.string();
    const auto child = platform::ChildProcess::Spawn("/bin/sh", options);
    ASSERT_NE(child, nullptr);
    for (int tries = 0; tries < 3000 && PngCount(frames) < 5; ++tries) {
        platform::SleepMilliseconds(10);
    }
    ASSERT_GE(PngCount(frames), 5u) << tvnhost::test::ReadFile(err);
    fake.Stop();
    constexpr const char* kGone = "is gone (control lost)";
    for (int tries = 0;
         tries < 6000 && tvnhost::test::ReadFile(err).find(kGone) == std::string::npos; ++tries) {
        platform::SleepMilliseconds(10);
    }
    ASSERT_NE(tvnhost::test::ReadFile(err).find(kGone), std::string::npos)
        << tvnhost::test::ReadFile(err);
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    ASSERT_GT(pid, 0);
    // Twice, as a user who does not want to wait presses it.
    ASSERT_EQ(kill(pid, SIGINT), 0);
    ASSERT_EQ(kill(pid, SIGINT), 0);
    const std::optional<int> status = child->Wait(120000);
    if (!status) child->Kill();
    ASSERT_TRUE(status.has_value()) << "tvnhost hangs after the camera went away";
    EXPECT_EQ(*status, 0) << tvnhost::test::ReadFile(err);
    // The stop asked the camera nothing: no request waited out Aravis's time-out.
    const std::string text = tvnhost::test::ReadFile(err);
    const std::string after_gone = text.substr(text.find(kGone));
    EXPECT_EQ(after_gone.find("timeout"), std::string::npos) << after_gone;
    EXPECT_NE(after_gone.find("J_Node_ExecuteCommand \"AcquisitionStop\" refused"),
              std::string::npos)
        << after_gone;
    EXPECT_NE(after_gone.find("Terminate Stream thread....Done"), std::string::npos) << after_gone;
}

}  // namespace
}  // namespace tvn::aravis::test
