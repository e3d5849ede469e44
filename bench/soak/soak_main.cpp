// grab_soak: the host's grab loop for millions of frames on the simulated camera, checking that
// every frame arrives once and in order, time stamps never go back, every buffer is free again
// after each stop and memory stays flat. bench/README.md has the figures of a full run.
//   grab_soak --frames 10000000 --per-start 5000

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <string>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "host_support/grabber_module.h"
#include "run_environment.h"
#include "sdk/sim/sim_control.h"
#include "soak/soak_loop.h"

namespace {

// Loads the module and a grabber as a host does and runs the soak on it: 0 when every check
// held, 1 when one failed, 2 when the grabber could not be loaded.
int Soak(const tvn::soak::SoakOptions& options) {
    tvn::sim::Control::FreeRun(true);
    tvn::sim::Control::MinimalFill(true);
    const auto module =
        tvn::host_support::GrabberModule::Load(tvn::host_support::ModulePathNextToExecutable());
    tvn::com::ComPtr<IUnknown> unknown;
    tvn::host_support::GrabberInterfaces host;
    if (!module || FAILED(module->CreateGrabber(&unknown)) ||
        FAILED(tvn::host_support::GrabberInterfaces::Query(unknown.Get(), &host))) {
        std::cerr << "grab_soak: the grabber module cannot be loaded\n";
        return 2;
    }
    tvn::com::ScopedBstr path(u"Software\\TavrinSoak\\");
    if (host.grabber->Load(path.Get()) != S_OK) {
        std::cerr << "grab_soak: the grabber found no camera\n";
        return 2;
    }
    const auto result =
        tvn::soak::RunSoak(host.grabber.Get(), host.buffer_usage.Get(), options, &std::cout);
    tvn::soak::PrintResult(result, std::cout);
    return result.ok() ? 0 : 1;
}

}  // namespace

namespace {

// The whole run; main only turns an exception into a message.
int Run(int argc, char** argv) {
    tvn::soak::SoakOptions options;
    CLI::App app{"The host's grab loop for millions of frames on the simulated camera"};
    app.add_option("--frames", options.frames, "images to read in all")->check(CLI::PositiveNumber);
    app.add_option("--per-start", options.frames_per_start, "images between a start and a stop")
        ->check(CLI::PositiveNumber);
    app.add_option("--buffers", options.buffers, "frame buffers")->check(CLI::Range(1, 1000));
    app.add_option("--seed", options.seed, "seed of the reader's random stalls");
    CLI11_PARSE(app, argc, argv);

    const tvn::bench::ScopedRunEnvironment environment("tvn-grab-soak");
    return Soak(options);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "grab_soak: " << error.what() << '\n';
        return 2;
    }
}
