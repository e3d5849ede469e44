// The grabber against the plain SDK loop with the simulated camera paced at a fixed frame rate,
// as a real camera runs: the highest rate each keeps up with, losing no frame over 100,000 frames
// with 8 buffers, the host side's processor time per frame at 20,000 frames per second (the
// camera's own thread left out), and the delivery latency from the camera completing a frame to
// the host holding it, at that rate and at a common camera's 1,000 frames per second. The floor
// of one bare futex hand-off on this machine comes first. bench/README.md has the figures.
//   paced_bench [--frames N] [--cpu-rate R]... [--no-ladder] [--loop both|grabber|plain]

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "handoff_floor.h"
#include "host_cpu.h"
#include "host_support/grabber_module.h"
#include "plain_sdk_stream.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "run_environment.h"
#include "sdk/sim/sim_control.h"

namespace {

using tvn::com::ComPtr;
using tvn::host_support::GrabberInterfaces;
using tvn::host_support::GrabberModule;

constexpr int kBuffers = 8;

uint64_t FrameCounter(const uint8_t* image) {
    uint64_t counter = 0;
    std::memcpy(&counter, image + tvn::sim::kFrameCounterOffset, sizeof counter);
    return counter;
}

// Microseconds since the camera completed the image.
double LatencyUs(const uint8_t* image) {
    int64_t completed = 0;
    std::memcpy(&completed, image + tvn::sim::kCompletedAtOffset, sizeof completed);
    return static_cast<double>(tvn::platform::PerformanceCounter() - completed) * 1e6 /
           static_cast<double>(tvn::platform::PerformanceFrequency());
}

// One run at one rate: how many frames the camera made after the first one that the reader
// never saw (those before it were made while the host was still starting its threads), and the
// processor time of everything but the camera's thread.
struct Trial {
    uint64_t frames = 0;
    uint64_t first = 0;  // the first frame's counter
    uint64_t lost = 0;
    double host_cpu_seconds = 0.0;
    uint64_t context_switches = 0;   // of the whole process, the camera's thread included
    std::vector<double> latency_us;  // one per frame read
    bool failed = false;

    explicit Trial(uint64_t expected_frames = 0) { latency_us.reserve(expected_frames); }
    void Read(const uint8_t* image) {
        latency_us.push_back(LatencyUs(image));
        last = FrameCounter(image);
        if (frames++ == 0) first = last;
    }
    void End() { lost = last - first + 1 - frames; }
    static Trial Failed() {
        Trial trial;
        trial.failed = true;
        return trial;
    }
    double Percentile(double fraction) {
        if (latency_us.empty()) return 0.0;
        const auto at =
            latency_us.begin() +
            static_cast<std::ptrdiff_t>(fraction * static_cast<double>(latency_us.size() - 1));
        std::nth_element(latency_us.begin(), at, latency_us.end());
        return *at;
    }

private:
    uint64_t last = 0;
};

using tvn::bench::HostCpu;

// The module loaded and one grabber created, loaded and given its buffers, as a host does it.
class HostGrabber {
public:
    HostGrabber() {
        module_ = GrabberModule::Load(tvn::host_support::ModulePathNextToExecutable());
        ComPtr<IUnknown> unknown;
        if (!module_ || FAILED(module_->CreateGrabber(&unknown)) ||
            FAILED(GrabberInterfaces::Query(unknown.Get(), &host_))) {
            return;
        }
        tvn::com::ScopedBstr path(u"Software\\TavrinPacedBench\\");
        ready_ = host_.grabber->Load(path.Get()) == S_OK &&
                 host_.grabber->AllocateBuffers(kBuffers) == S_OK;
    }
    ~HostGrabber() {
        if (ready_) host_.grabber->FreeBuffers();
    }
    HostGrabber(const HostGrabber&) = delete;
    HostGrabber& operator=(const HostGrabber&) = delete;

    bool ready() const { return ready_; }

    Trial Run(double rate, uint64_t frames) {
        Trial trial(frames);
        ITavrinGenericGrabber* const grabber = host_.grabber.Get();
        tvn::sim::Control::PacedRate(rate);
        const HostCpu cpu;
        if (grabber->StartGrab() != S_OK) return Trial::Failed();
        std::atomic<bool> stopping{false};
        auto queueing = tvn::platform::Thread::Create([&] {
            while (!stopping.load()) grabber->QueueNextBuffer();
        });
        while (trial.frames < frames) {
            ImageHeader* image = nullptr;
            grabber->GetNextImage(&image);
            if (image == nullptr) {
                trial.failed = true;
                break;
            }
            trial.Read(image->data);
            grabber->ReleaseCurrentImage();
        }
        stopping = true;
        do {
            grabber->WakeGrabber();
        } while (queueing && !queueing->Join(10));
        grabber->StopGrab();
        grabber->ReleaseAllImages();
        trial.End();
        trial.host_cpu_seconds = cpu.Seconds();
        trial.context_switches = cpu.ContextSwitches();
        return trial;
    }

private:
    std::unique_ptr<GrabberModule> module_;
    GrabberInterfaces host_;
    bool ready_ = false;
};

// The same buffers (count and size) over the simulated SDK alone: wait for the new-buffer
// event, take the buffer, look at its frame counter, queue it again.
Trial RunPlainLoop(double rate, uint64_t frames) {
    Trial trial(frames);
    tvn::sim::Control::PacedRate(rate);
    const HostCpu cpu;
    {
        tvn::bench::PlainSdkStream stream(kBuffers, {});
        if (!stream.ok()) return Trial::Failed();
        while (trial.frames < frames) {
            const J_BufferHandle buffer = stream.NextFrame();
            const uint8_t* const data = stream.Data(buffer);
            if (data == nullptr) {
                trial.failed = true;
                break;
            }
            trial.Read(data);
            stream.Requeue(buffer);
        }
    }
    trial.End();
    trial.host_cpu_seconds = cpu.Seconds();
    trial.context_switches = cpu.ContextSwitches();
    return trial;
}

// Every rate of the ladder is tried: a stall that loses frames at one rate says nothing about
// the next, since a loop whose threads sleep between frames may lose where a faster one, whose
// threads never sleep, does not.
template <typename Run>
std::optional<double> HighestLosslessRate(const std::vector<double>& rates, uint64_t frames,
                                          Run run) {
    std::optional<double> highest;
    for (const double rate : rates) {
        const Trial trial = run(rate, frames);
        std::cout << "    " << std::setw(8) << rate << " frames/s: " << trial.lost << " lost"
                  << (trial.failed ? " (failed)" : "") << std::endl;
        if (!trial.failed && trial.lost == 0) highest = rate;
    }
    return highest;
}

std::string RateText(const std::optional<double>& rate) {
    return rate ? std::to_string(static_cast<int64_t>(*rate)) + " frames/s" : "none";
}

// A common camera's frame rate, at which every thread of the host sleeps between frames.
constexpr double kCommonCameraRate = 1'000;

double PerFrame(double value, const Trial& trial) {
    return trial.frames > 0 ? value / static_cast<double>(trial.frames) : 0.0;
}

void ReportRate(const char* name, double rate, Trial& trial) {
    std::cout << name << " at " << rate
              << " frames/s: " << PerFrame(trial.host_cpu_seconds * 1e6, trial)
              << " us processor time per frame, "
              << PerFrame(static_cast<double>(trial.context_switches), trial)
              << " context switches per frame, latency median " << trial.Percentile(0.5)
              << " us, 99th percentile " << trial.Percentile(0.99) << " us (" << trial.lost
              << " lost" << (trial.failed ? ", failed" : "") << ")\n";
}

}  // namespace

namespace {

// The whole run; main only turns an exception into a message.
int Run(int argc, char** argv) {
    uint64_t frames = 100'000;
    std::vector<double> cpu_rates{20'000, 5'000, kCommonCameraRate};
    bool no_ladder = false;
    std::string loops = "both";
    CLI::App app{"The grabber against the plain SDK loop at camera-paced frame rates"};
    app.add_option("--frames", frames, "frames per trial")->check(CLI::PositiveNumber);
    int floor_hand_offs = 20'000;
    app.add_option("--cpu-rate", cpu_rates, "the rates of the processor time comparison")
        ->check(CLI::Range(1.0, 1'000'000.0));
    app.add_option("--floor-hand-offs", floor_hand_offs,
                   "hand-offs of the bare futex floor (0: none)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--no-ladder", no_ladder, "leave out the highest lossless rate");
    app.add_option("--loop", loops, "the loops to run")
        ->check(CLI::IsMember({"both", "grabber", "plain"}));
    CLI11_PARSE(app, argc, argv);
    const bool with_grabber = loops != "plain";
    const bool with_plain = loops != "grabber";

    const tvn::bench::ScopedRunEnvironment environment("tvn-paced-bench");
    tvn::sim::ScopedWorld world;
    tvn::sim::Control::MinimalFill(true);

    if (floor_hand_offs > 0) {
        const auto floor = tvn::bench::MeasureHandOffFloor(floor_hand_offs);
        std::cout << std::fixed << std::setprecision(2)
                  << "one bare futex hand-off: " << floor.cpu_us << " us processor time, "
                  << floor.wall_us << " us wall time\n";
    }

    int status = 0;
    {
        HostGrabber grabber;
        if (!grabber.ready()) {
            std::cerr << "paced_bench: the grabber cannot be loaded\n";
            return 2;
        }
        const auto run_grabber = [&](double rate, uint64_t count) {
            return grabber.Run(rate, count);
        };
        if (!no_ladder) {
            const std::vector<double> rates{10'000, 20'000,  30'000,  40'000,  50'000, 60'000,
                                            80'000, 100'000, 120'000, 150'000, 200'000};
            std::cout << "highest rate with no frame lost over " << frames << " frames, "
                      << kBuffers << " buffers\n";
            if (with_grabber) {
                std::cout << "  grabber:\n";
                const auto highest = HighestLosslessRate(rates, frames, run_grabber);
                std::cout << "grabber highest lossless rate " << RateText(highest) << "\n";
            }
            if (with_plain) {
                std::cout << "  plain SDK loop:\n";
                const auto highest = HighestLosslessRate(rates, frames, RunPlainLoop);
                std::cout << "plain SDK loop highest lossless rate " << RateText(highest) << "\n";
            }
        }
        for (const double rate : cpu_rates) {
            // The common camera's rate is slow: a tenth of the frames take as long.
            const uint64_t count = rate == kCommonCameraRate ? frames / 10 : frames;
            for (const bool is_grabber : {true, false}) {
                if (is_grabber ? !with_grabber : !with_plain) continue;
                Trial trial = is_grabber ? run_grabber(rate, count) : RunPlainLoop(rate, count);
                ReportRate(is_grabber ? "grabber:       " : "plain SDK loop:", rate, trial);
                if (trial.failed) status = 1;
            }
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "paced_bench: " << error.what() << '\n';
        return 2;
    }
}
