// tvnhost, and through it the grabber's whole grab loop over the host interfaces, on the Aravis
// backend and the fake GigE Vision camera, run as a user runs it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_camera.h"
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
    // Lost frames are frames: never more than the camera sent while the grab ran.
    const std::string lost = SummaryValue(run.out, "lost frames");
    ASSERT_NE(lost.find(" (reported by the camera)"), std::string::npos) << run.out;
    EXPECT_LT(std::stoll(lost), 100) << run.out;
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
