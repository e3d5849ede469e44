// tvnhost's list of cameras: one line per physical camera, and whether a grabber of any
// process holds it.
#include <gtest/gtest.h>

#include <chrono>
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

// Starts a grabbing host (with its own registry path, when given) and waits until `tvnhost
// cameras` lists its camera as in use; the last list, or empty when the host ended first.
std::string StartGrabbingHost(std::unique_ptr<tvn::platform::ChildProcess>& host,
                              const std::string& mac, const std::string& registry = {}) {
    std::vector<std::string> arguments{"grab", "--progress", "none"};
    if (!registry.empty()) arguments.insert(arguments.end(), {"--registry", registry});
    host = StartTvnhost(arguments);
    if (!host) return {};
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        out = RunTvnhost({"cameras"}).out;
        if (CameraLine(out, mac).find(" in use ") != std::string::npos) break;
        if (host->Wait(0).has_value()) return {};
    }
    return out;
}

// While another host grabs, its camera is listed as in use and the other one as free.
TEST(TvnhostCameras, ShowsTheCameraAnotherHostHolds) {
    std::unique_ptr<tvn::platform::ChildProcess> grabbing;
    const std::string out = StartGrabbingHost(grabbing, kFirstMac);
    EXPECT_NE(CameraLine(out, kFirstMac).find(" in use "), std::string::npos) << out;
    EXPECT_NE(CameraLine(out, kSecondMac).find(" free "), std::string::npos) << out;
    if (grabbing) grabbing->Kill();
}

// A host killed while grabbing leaves its mark in the table, which the other host keeps: the
// camera is listed as free, since the next grabber takes it.
TEST(TvnhostCameras, ShowsTheCameraOfAKilledHostAsFree) {
    std::unique_ptr<tvn::platform::ChildProcess> killed;
    std::unique_ptr<tvn::platform::ChildProcess> living;
    // The second camera is remembered where the other tests' hosts do not look.
    const std::string registry = "Software\\Tavrin\\tvnhost-killed-host\\";
    ASSERT_NE(StartGrabbingHost(killed, kFirstMac, registry), "");
    ASSERT_NE(StartGrabbingHost(living, kSecondMac, registry), "");
    killed->Kill();

    const std::string out = RunTvnhost({"cameras"}).out;
    EXPECT_NE(CameraLine(out, kFirstMac).find(" free "), std::string::npos) << out;
    EXPECT_NE(CameraLine(out, kSecondMac).find(" in use "), std::string::npos) << out;
    living->Kill();
}

}  // namespace
}  // namespace tvnhost::test
