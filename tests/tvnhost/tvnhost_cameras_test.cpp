// tvnhost's list of cameras: one line per physical camera, and whether a grabber of any
// process holds it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// The built-in cameras: the first is reached through two drivers.
constexpr const char* kFirstMac = "00-0C-DF-04-A1-B2";
constexpr const char* kSecondMac = "00-0C-DF-05-C3-D4";

// The line of the camera with this MAC address; empty when there is none or more than one.
std::string CameraLine(const std::string& out, const std::string& mac) {
    std::string found;
    for (const auto& line : Lines(out)) {
        if (line.find(mac) == std::string::npos) continue;
        if (!found.empty()) return {};
        found = line;
    }
    return found;
}

TEST(TvnhostCameras, ListsEachCameraOnceWithAllItsIds) {
    const auto run = RunTvnhost({"cameras"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string first = CameraLine(run.out, kFirstMac);
    EXPECT_NE(first.find("CM-080GE"), std::string::npos) << run.out;
    EXPECT_NE(first.find("U305120"), std::string::npos) << run.out;
    EXPECT_NE(first.find("GigE::FD::00-0C-DF-04-A1-B2, GigE::SD::00-0C-DF-04-A1-B2"),
              std::string::npos)
        << run.out;
    EXPECT_NE(first.find(" free "), std::string::npos) << run.out;
    EXPECT_NE(CameraLine(run.out, kSecondMac).find(" free "), std::string::npos) << run.out;
}

// Model names beyond ASCII: the columns after them line up on a terminal, where a CJK letter
// takes two columns and an accented one a single column.
TEST(TvnhostCameras, PadsModelNamesByTheColumnsTheyTake) {
    const auto folder = NewFolder("widths");
    WriteTextFile(folder / "world.json", R"({"cameras": [
        {"model": "CM-080GE", "serialNumber": "S1", "macAddress": "00-0C-DF-04-00-01",
         "cameraIds": ["GigE::1"], "features": "builtin"},
        {"model": "Kämera Ω", "serialNumber": "S2", "macAddress": "00-0C-DF-04-00-02",
         "cameraIds": ["GigE::2"], "features": "builtin"},
        {"model": "相机", "serialNumber": "S3", "macAddress": "00-0C-DF-04-00-03",
         "cameraIds": ["GigE::3"], "features": "builtin"}]})");
    const auto run =
        RunTvnhost({"cameras"}, {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{
                  "  #  MODEL     SERIAL NUMBER  MAC ADDRESS        STATE  CAMERA IDS",
                  "  0  CM-080GE  S1             00-0C-DF-04-00-01  free   GigE::1",
                  "  1  Kämera Ω  S2             00-0C-DF-04-00-02  free   GigE::2",
                  "  2  相机      S3             00-0C-DF-04-00-03  free   GigE::3"}))
        << run.out;
}

bool Listed(const std::string& out, const char* mac, const char* state) {
    return CameraLine(out, mac).find(state) != std::string::npos;
}

// Lists the cameras until `done` holds for the list, for a minute at the most; the last list.
std::string ListCamerasUntil(const std::function<bool(const std::string&)>& done) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        out = RunTvnhost({"cameras"}).out;
    } while (!done(out) && std::chrono::steady_clock::now() < deadline);
    return out;
}

std::unique_ptr<tvn::platform::ChildProcess> StartGrabbingHost(
    const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments{"grab", "--progress", "none"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return StartTvnhost(arguments);
}

// While another host grabs, its camera is listed as in use and the other one as free.
TEST(TvnhostCameras, ShowsTheCameraAnotherHostHolds) {
    const auto grabbing = StartGrabbingHost();
    ASSERT_TRUE(grabbing);
    const std::string out = ListCamerasUntil([&](const std::string& list) {
        return Listed(list, kFirstMac, " in use ") || grabbing->Wait(0).has_value();
    });
    EXPECT_TRUE(Listed(out, kFirstMac, " in use ")) << out;
    EXPECT_TRUE(Listed(out, kSecondMac, " free ")) << out;
    grabbing->Kill();
}

// A host killed while grabbing leaves its mark in the table, which the other host keeps: the
// camera is listed as free, since the next grabber takes it.
TEST(TvnhostCameras, ShowsTheCameraOfAKilledHostAsFree) {
    const auto both = [](const char* state) {
        return [state](const std::string& list) {
            return Listed(list, kFirstMac, state) && Listed(list, kSecondMac, state);
        };
    };
    // The hosts of earlier tests are gone (under Wine their handles may close a moment later).
    ASSERT_TRUE(both(" free ")(ListCamerasUntil(both(" free "))));
    // The cameras are remembered where the other tests' hosts do not look.
    const std::vector<std::string> registry{"--registry", "Software\\Tavrin\\tvnhost-killed\\"};
    const auto killed = StartGrabbingHost(registry);
    ASSERT_TRUE(killed);
    std::string out = ListCamerasUntil([](const std::string& list) {
        return Listed(list, kFirstMac, " in use ") || Listed(list, kSecondMac, " in use ");
    });
    const bool first_killed = Listed(out, kFirstMac, " in use ");
    const char* const killed_mac = first_killed ? kFirstMac : kSecondMac;
    const char* const living_mac = first_killed ? kSecondMac : kFirstMac;
    const auto living = StartGrabbingHost(registry);
    ASSERT_TRUE(living);
    ASSERT_TRUE(both(" in use ")(ListCamerasUntil(both(" in use "))));

    killed->Kill();
    out = ListCamerasUntil(
        [&](const std::string& list) { return Listed(list, killed_mac, " free "); });
    EXPECT_TRUE(Listed(out, killed_mac, " free ")) << out;
    EXPECT_TRUE(Listed(out, living_mac, " in use ")) << out;
    living->Kill();
}

}  // namespace
}  // namespace tvnhost::test
