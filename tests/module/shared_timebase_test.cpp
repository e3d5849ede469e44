#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "module_test_fixture.h"
#include "platform/current_process.h"
#include "platform/process.h"

namespace tvn::module_test {
namespace {

using Stamp = std::tuple<int32_t, uint16_t, uint16_t>;

// Grabs one image through the host interfaces and returns its time stamp.
std::optional<Stamp> GrabOneStamp(ITavrinGenericGrabber* grabber) {
    if (FAILED(grabber->QueueNextBuffer())) return std::nullopt;
    ImageHeader* image = nullptr;
    if (FAILED(grabber->GetNextImage(&image)) || !image) return std::nullopt;
    const Stamp stamp{image->seconds, image->milliseconds, image->microseconds};
    if (FAILED(grabber->ReleaseCurrentImage())) return std::nullopt;
    return stamp;
}

// A second host process: loads its own grabber (on the camera the first process leaves free),
// grabs one image and prints its time stamp.
int StampInChild(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return 2;
    const auto module =
        host_support::GrabberModule::Load(host_support::ModulePathNextToExecutable());
    if (!module) return 3;
    com::ComPtr<IUnknown> unknown;
    if (FAILED(module->CreateGrabber(&unknown))) return 4;
    host_support::GrabberInterfaces host;
    if (FAILED(host_support::GrabberInterfaces::Query(unknown.Get(), &host))) return 5;
    com::ScopedBstr path(platform::AnsiToUtf16(arguments[0]));
    if (host.grabber->Load(path.Get()) != S_OK) return 6;
    if (host.grabber->AllocateBuffers(1) != S_OK || host.grabber->StartGrab() != S_OK) return 7;
    const auto stamp = GrabOneStamp(host.grabber.Get());
    host.grabber->StopGrab();
    host.grabber->FreeBuffers();
    if (!stamp) return 8;
    std::printf("%d %u %u\n", static_cast<int>(std::get<0>(*stamp)),
                static_cast<unsigned>(std::get<1>(*stamp)),
                static_cast<unsigned>(std::get<2>(*stamp)));
    return 0;
}

const bool kRegistered = test::RegisterChild("stamp-one-image", StampInChild);

using SharedTimebaseTest = ModuleTest;

// Both processes stamp against one timebase, so an image stamped in the second process while
// the first one waits for it lies between the first process's stamps before and after.
TEST_F(SharedTimebaseTest, TwoProcessesStampAgainstOneTimebase) {
    ASSERT_TRUE(kRegistered);
    auto host = NewLoadedGrabber();
    ASSERT_TRUE(host.grabber);
    ASSERT_EQ(host.grabber->AllocateBuffers(1), S_OK);
    ASSERT_EQ(host.grabber->StartGrab(), S_OK);
    const auto before = GrabOneStamp(host.grabber.Get());
    ASSERT_TRUE(before);

    platform::ChildProcess::Options options;
    options.arguments = {"--tvn-child=stamp-one-image", test::UniqueRegistryPath()};
    options.stdout_path = test::ScratchDirectory() + "/child-stamp.txt";
    const auto child = platform::ChildProcess::Spawn(platform::CurrentExecutablePath(), options);
    ASSERT_TRUE(child);
    ASSERT_EQ(child->Wait(60000), 0);

    const auto after = GrabOneStamp(host.grabber.Get());
    ASSERT_TRUE(after);
    ASSERT_EQ(host.grabber->StopGrab(), S_OK);

    std::ifstream printed(options.stdout_path);
    int seconds = 0;
    unsigned milliseconds = 0;
    unsigned microseconds = 0;
    ASSERT_TRUE(printed >> seconds >> milliseconds >> microseconds);
    const Stamp in_child{seconds, static_cast<uint16_t>(milliseconds),
                         static_cast<uint16_t>(microseconds)};
    EXPECT_LE(*before, in_child);
    EXPECT_LE(in_child, *after);
}

}  // namespace
}  // namespace tvn::module_test
