// How fast the simulated camera delivers frames to a consumer that requeues each buffer at
// once: 8 buffers of 640 x 480 Mono8, free run. With minimal fill only the frame counter is
// written, so the figure is the stream's own cost per frame; with the full test pattern it
// includes writing 300 KB per frame.

#include <benchmark/benchmark.h>

#include "plain_sdk_stream.h"
#include "sdk/jai_factory.h"
#include "sdk/sim/sim_control.h"

namespace {

constexpr int kBuffers = 8;

void StreamFrames(benchmark::State& state, bool minimal_fill) {
    tvn::sim::ScopedWorld world;
    tvn::sim::Control::FreeRun(true);
    tvn::sim::Control::MinimalFill(minimal_fill);
    // 640 x 480 Mono8: 307,712 bytes a buffer.
    tvn::bench::PlainSdkStream stream(kBuffers, {640, 480, 0x01080001});
    if (!stream.ok()) {
        state.SkipWithError("the stream cannot be started");
        return;
    }

    for ([[maybe_unused]] auto _ : state) {
        const J_BufferHandle buffer = stream.NextFrame();
        if (!buffer || !stream.Requeue(buffer)) {
            state.SkipWithError("the stream lost a buffer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SimStreamMinimalFill(benchmark::State& state) {
    StreamFrames(state, true);
}
void BM_SimStreamTestPattern(benchmark::State& state) {
    StreamFrames(state, false);
}

BENCHMARK(BM_SimStreamMinimalFill)->UseRealTime();
BENCHMARK(BM_SimStreamTestPattern)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
