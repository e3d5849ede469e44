// The host's grab loop through ITavrinGenericGrabber on the simulated camera (free run, minimal
// fill), against a plain loop over the simulated SDK alone with the same buffers; heap
// allocations per frame in steady state; the cost of one time stamp; the delay from the camera's
// delivery to GetNextImage returning. bench/README.md has the figures.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "counted_allocations.h"
#include "host_support/grabber_module.h"
#include "plain_sdk_stream.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "run_environment.h"
#include "sdk/jai_factory.h"
#include "sdk/sim/sim_control.h"
#include "timesource/shared_timebase.h"

namespace {

using tvn::com::ComPtr;
using tvn::host_support::GrabberInterfaces;
using tvn::host_support::GrabberModule;

constexpr SHORT kBuffers = 8;
constexpr int kWarmUpFrames = 200;

// The module loaded and one grabber created and loaded, as a host does it.
struct HostGrabber {
    HostGrabber() {
        module = GrabberModule::Load(tvn::host_support::ModulePathNextToExecutable());
        if (!module) return;
        ComPtr<IUnknown> unknown;
        if (FAILED(module->CreateGrabber(&unknown))) return;
        if (FAILED(GrabberInterfaces::Query(unknown.Get(), &host))) return;
        tvn::com::ScopedBstr path(u"Software\\TavrinBench\\");
        if (host.grabber->Load(path.Get()) != S_OK) host = {};
    }
    ITavrinGenericGrabber* grabber() const { return host.grabber.Get(); }

    std::unique_ptr<GrabberModule> module;
    GrabberInterfaces host;
};

// The host's grabbing thread: queues buffers until it is stopped.
class Grabbing {
public:
    explicit Grabbing(ITavrinGenericGrabber* grabber) : grabber_(grabber) {
        thread_ = tvn::platform::Thread::Create([this] {
            while (!stopping_.load()) grabber_->QueueNextBuffer();
        });
    }
    ~Grabbing() {
        stopping_ = true;
        do {
            grabber_->WakeGrabber();
        } while (thread_ && !thread_->Join(10));
    }
    Grabbing(const Grabbing&) = delete;
    Grabbing& operator=(const Grabbing&) = delete;

private:
    ITavrinGenericGrabber* const grabber_;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<tvn::platform::Thread> thread_;
};

// Reads and releases one image; false when none came.
bool ReadOne(ITavrinGenericGrabber* grabber) {
    ImageHeader* image = nullptr;
    grabber->GetNextImage(&image);
    if (!image) return false;
    benchmark::DoNotOptimize(image->data[tvn::sim::kFrameCounterOffset]);
    grabber->ReleaseCurrentImage();
    return true;
}

// Argument: 1 for minimal fill (the camera writes only its frame counter), 0 for the full test
// pattern.
void BM_GrabberLoop(benchmark::State& state) {
    tvn::sim::ScopedWorld world;
    tvn::sim::Control::FreeRun(true);
    tvn::sim::Control::MinimalFill(state.range(0) != 0);
    HostGrabber host;
    ITavrinGenericGrabber* const grabber = host.grabber();
    if (!grabber) {
        state.SkipWithError("the grabber cannot be loaded");
        return;
    }
    LONG image_bytes = 0;
    host.host.image->GetImageSize(&image_bytes);
    grabber->AllocateBuffers(kBuffers);
    grabber->StartGrab();
    {
        Grabbing grabbing(grabber);
        for (int i = 0; i < kWarmUpFrames; ++i) ReadOne(grabber);
        const uint64_t allocations = tvn::bench::AllocationCount();
        for ([[maybe_unused]] auto _ : state) {
            if (!ReadOne(grabber)) {
                state.SkipWithError("no image");
                break;
            }
        }
        const uint64_t counted = tvn::bench::AllocationCount() - allocations;
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
        state.counters["allocs_per_frame"] =
            static_cast<double>(counted) /
            static_cast<double>(std::max<int64_t>(1, state.iterations()));
        state.counters["image_bytes"] = static_cast<double>(image_bytes);
    }
    grabber->StopGrab();
    grabber->FreeBuffers();
}

// The same buffers (count and size) streamed by the simulated SDK alone: announce, queue, wait
// for the new-buffer event, take the buffer, queue it again.
void BM_PlainSdkLoop(benchmark::State& state) {
    tvn::sim::ScopedWorld world;
    tvn::sim::Control::FreeRun(true);
    tvn::sim::Control::MinimalFill(state.range(0) != 0);
    // The grabber's buffers: the full sensor in Mono8.
    tvn::bench::PlainSdkStream stream(kBuffers, {});
    if (!stream.ok()) {
        state.SkipWithError("the stream cannot be started");
        return;
    }

    // As the grabber loop's reader, it looks at the frame counter of each image it gets.
    const auto one_frame = [&stream] {
        const J_BufferHandle buffer = stream.NextFrame();
        const uint8_t* const data = stream.Data(buffer);
        if (!data) return false;
        benchmark::DoNotOptimize(data[tvn::sim::kFrameCounterOffset]);
        return stream.Requeue(buffer);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) one_frame();
    for ([[maybe_unused]] auto _ : state) {
        if (!one_frame()) {
            state.SkipWithError("the stream lost a buffer");
            break;
        }
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["image_bytes"] = static_cast<double>(stream.width() * stream.height());
}

// One time stamp against the shared timebase, as every committed image gets one.
void BM_TimeStamp(benchmark::State& state) {
    SharedTimebase timebase;
    int32_t seconds = 0;
    uint16_t milliseconds = 0;
    uint16_t microseconds = 0;
    for ([[maybe_unused]] auto _ : state) {
        timebase.GetTimebaseStamp(seconds, milliseconds, microseconds);
        benchmark::DoNotOptimize(microseconds);
    }
}

// From the camera's delivery of one frame to GetNextImage returning it: delivery is paused and
// released one frame at a time while the reader waits.
void BM_DeliveryLatency(benchmark::State& state) {
    tvn::sim::ScopedWorld world;
    tvn::sim::Control::MinimalFill(true);
    tvn::sim::Control::Pause();
    HostGrabber host;
    ITavrinGenericGrabber* const grabber = host.grabber();
    if (!grabber) {
        state.SkipWithError("the grabber cannot be loaded");
        return;
    }
    grabber->AllocateBuffers(2);
    grabber->StartGrab();
    const double microseconds_per_count =
        1e6 / static_cast<double>(tvn::platform::PerformanceFrequency());
    std::vector<double> latencies;
    for ([[maybe_unused]] auto _ : state) {
        grabber->QueueNextBuffer();
        const int64_t delivered = tvn::platform::PerformanceCounter();
        tvn::sim::Control::Step(1);
        if (!ReadOne(grabber)) {
            state.SkipWithError("no image");
            break;
        }
        const double latency =
            static_cast<double>(tvn::platform::PerformanceCounter() - delivered) *
            microseconds_per_count;
        latencies.push_back(latency);
        state.SetIterationTime(latency / 1e6);
    }
    grabber->StopGrab();
    grabber->FreeBuffers();
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
}

BENCHMARK(BM_GrabberLoop)->ArgName("minimal_fill")->Arg(1)->Arg(0)->UseRealTime();
BENCHMARK(BM_PlainSdkLoop)->ArgName("minimal_fill")->Arg(1)->Arg(0)->UseRealTime();
BENCHMARK(BM_TimeStamp);
BENCHMARK(BM_DeliveryLatency)->UseManualTime()->Iterations(5000);

}  // namespace

// The benchmark runs on a registry store and an object namespace of its own.
int main(int argc, char** argv) {
    const tvn::bench::ScopedRunEnvironment environment("tvn-grab-loop-bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
