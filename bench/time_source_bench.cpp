// The per-frame cost of a time-source plug-in: one frame buffer list committing images stamped
// by the shared timebase alone, and stamped and then handed to a plug-in that records every
// call (bench/README.md).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "buffers/triple_list.h"
#include "counted_allocations.h"
#include "platform/current_process.h"
#include "platform/text.h"
#include "timesource/time_stamp.h"

namespace {

// A list without a camera: the benchmark itself plays the stream thread.
class BenchList : public CTripleList {
public:
    void AllocateBuffers(int32_t count) override {
        AllocateFreeBuffers(count, [] { return 1024; });
    }
    void ReallocateBuffers() override {}
    bool QueueNextBuffer() override {
        bool waited = false;
        return TakeFreeBuffer(waited) != nullptr;
    }
};

std::u16string RecordingPlugInPath() {
#if defined(_WIN32)
    const char* file = "tvn_time_source_recording.dll";
#else
    const char* file = "tvn_time_source_recording.so";
#endif
    return tvn::platform::AnsiToUtf16(
        (std::filesystem::path(tvn::platform::CurrentExecutablePath()).parent_path() / file)
            .string());
}

// One frame: queued, filled and committed (stamped, and handed to the plug-in), read, released.
void BM_CommitFrame(benchmark::State& state) {
    BenchList list;
    list.AllocateBuffers(4);
    list.StartGrab();
    if (state.range(0) == 1) {
        auto source = std::make_unique<CTimeStamp>(RecordingPlugInPath());
        if (!source->IsLoaded() || !source->Initialize()) {
            state.SkipWithError("the recording test plug-in is not beside the benchmark");
            return;
        }
        list.time_sources().SetTimeSource(std::move(source), true);
    }
    const uint64_t allocations = tvn::bench::AllocationCount();
    for ([[maybe_unused]] auto _ : state) {
        list.QueueNextBuffer();
        list.CommitFilledBuffer();
        bool waited = false;
        ImageHeader* image = list.GetNextImage(waited);
        benchmark::DoNotOptimize(image->seconds);
        list.ReleaseCurrentImage();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(tvn::bench::AllocationCount() - allocations) /
        static_cast<double>(state.iterations());
    list.StopGrab();
}

}  // namespace

BENCHMARK(BM_CommitFrame)->ArgName("recording_plug_in")->Arg(0)->Arg(1);
BENCHMARK_MAIN();
