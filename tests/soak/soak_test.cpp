// A short soak: the host's three threads for 100,000 frames with a reader that stalls at random
// and a stop and start every few thousand frames. grab_soak runs the same loop for millions.
#include <gtest/gtest.h>

#include <sstream>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "host_support/grabber_module.h"
#include "platform/text.h"
#include "sdk/sim/sim_control.h"
#include "soak/soak_loop.h"
#include "support/test_environment.h"

namespace tvn::soak {
namespace {

TEST(SoakTest, EveryFrameOnceInOrderAndEveryBufferAccountedForAtEachStart) {
    sim::ScopedWorld world;
    ASSERT_EQ(sim::Control::FreeRun(true), J_OK);
    ASSERT_EQ(sim::Control::MinimalFill(true), J_OK);
    const auto module =
        host_support::GrabberModule::Load(host_support::ModulePathNextToExecutable());
    ASSERT_TRUE(module);
    com::ComPtr<IUnknown> unknown;
    ASSERT_EQ(module->CreateGrabber(&unknown), S_OK);
    host_support::GrabberInterfaces host;
    ASSERT_EQ(host_support::GrabberInterfaces::Query(unknown.Get(), &host), S_OK);
    com::ScopedBstr path(platform::AnsiToUtf16(test::UniqueRegistryPath()));
    ASSERT_EQ(host.grabber->Load(path.Get()), S_OK);

    SoakOptions options;
    options.frames = 100'000;
    options.frames_per_start = 3000;
    // Stalls often enough that every buffer fills many times over in so short a run.
    options.stall_probability = 0.01;
    const SoakResult result =
        RunSoak(host.grabber.Get(), host.buffer_usage.Get(), options, nullptr);
    std::ostringstream figures;
    PrintResult(result, figures);

    EXPECT_TRUE(result.ok()) << figures.str();
    EXPECT_EQ(result.frames_read, options.frames) << figures.str();
    EXPECT_EQ(result.starts,
              (options.frames + options.frames_per_start - 1) / options.frames_per_start);
    EXPECT_GT(result.stalls, 0u);
    EXPECT_GT(result.queue_overruns, 0u) << "the buffers never all filled";
    EXPECT_GT(result.read_overruns, 0u) << "the reader never found the list empty";
}

}  // namespace
}  // namespace tvn::soak
