// How fast the simulated camera delivers frames to a consumer that requeues each buffer at
// once: 8 buffers of 640 x 480 Mono8, free run. With minimal fill only the frame counter is
// written, so the figure is the stream's own cost per frame; with the full test pattern it
// includes writing 300 KB per frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/event.h"
#include "sdk/jai_factory.h"
#include "sdk/sim/sim_control.h"

namespace {

constexpr int kBuffers = 8;
constexpr uint32_t kBufferBytes = 307712;  // 640 x 480 plus 8, rounded up to 512

void StreamFrames(benchmark::State& state, bool minimal_fill) {
    tvn::sim::ScopedWorld world;
    tvn::sim::Control::FreeRun(true);
    tvn::sim::Control::MinimalFill(minimal_fill);

    J_FactoryHandle factory = nullptr;
    J_CameraHandle camera = nullptr;
    J_StreamHandle stream = nullptr;
    J_EventHandle condition = nullptr;
    J_NodeHandle node = nullptr;
    uint8_t changed = 0;
    J_Factory_Open("", &factory);
    J_Factory_UpdateCameraList(factory, &changed);
    J_Camera_Open(factory, tvn::sim::kDefaultCameraA, &camera);
    J_Camera_GetNodeByName(camera, "Width", &node);
    J_Node_SetValueInt64(node, 0, 640);
    J_Camera_GetNodeByName(camera, "Height", &node);
    J_Node_SetValueInt64(node, 0, 480);
    J_Camera_GetNodeByName(camera, "PixelFormat", &node);
    J_Node_SetValueInt64(node, 0, 0x01080001);
    J_Camera_CreateDataStream(camera, 0, &stream);

    std::vector<std::vector<uint8_t>> memory(kBuffers, std::vector<uint8_t>(kBufferBytes));
    std::vector<J_BufferHandle> buffers(kBuffers);
    for (int i = 0; i < kBuffers; ++i) {
        J_DataStream_AnnounceBuffer(stream, memory[i].data(), kBufferBytes, nullptr, &buffers[i]);
        J_DataStream_QueueBuffer(stream, buffers[i]);
    }
    tvn::platform::ManualResetEvent event;
    J_DataStream_RegisterEvent(stream, J_EVENT_NEW_BUFFER, event.native_handle(), &condition);
    J_DataStream_StartAcquisition(stream, J_ACQ_START_NEXT_FRAME, 0);
    J_Camera_GetNodeByName(camera, "AcquisitionStart", &node);
    J_Node_ExecuteCommand(node);

    for (auto _ : state) {
        event.Wait();
        J_BufferHandle buffer = nullptr;
        uint32_t size = sizeof(void*);  // a buffer handle is pointer-sized
        if (J_Event_GetData(condition, &buffer, &size) != J_OK ||
            J_DataStream_QueueBuffer(stream, buffer) != J_OK) {
            state.SkipWithError("the stream lost a buffer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    J_Camera_GetNodeByName(camera, "AcquisitionStop", &node);
    J_Node_ExecuteCommand(node);
    J_DataStream_StopAcquisition(stream, J_ACQ_STOP_KILL);
    J_DataStream_UnRegisterEvent(stream, J_EVENT_NEW_BUFFER);
    J_Event_Close(condition);
    J_DataStream_FlushQueue(stream, J_QUEUE_INPUT_TO_OUTPUT);
    J_DataStream_FlushQueue(stream, J_QUEUE_DISCARD_OUTPUT);
    for (J_BufferHandle buffer : buffers)
        J_DataStream_RevokeBuffer(stream, buffer, nullptr, nullptr);
    J_DataStream_Close(stream);
    J_Camera_Close(camera);
    J_Factory_Close(factory);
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
