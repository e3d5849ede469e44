#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>

#include "platform/thread.h"
#include "sdk/common/buffer_queues.h"
#include "sdk/jai_factory.h"
#include "sdk/sim/camera_state.h"
#include "sdk/sim/frame_writer.h"

namespace tvn::sim {

struct Delivery;

// The data stream of one camera: its buffer queues, which every backend keeps alike
// (sdk::BufferQueues), and an acquisition thread that fills queued buffers in order while
// acquisition runs and the camera sends. The thread's state is guarded by the queues' lock,
// on which it waits for buffers.
class Stream final : public StreamWaker, private sdk::BufferQueues<> {
public:
    Stream(std::shared_ptr<CameraState> camera, Delivery& delivery);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    const std::shared_ptr<CameraState>& camera() const { return camera_; }

    J_Status Queue(uintptr_t handle);
    J_Status Flush(uint32_t operation);
    J_Status Start(uint32_t flags, uint64_t image_count);
    J_Status Stop(uint32_t flags);
    J_Status StreamInfo(uint32_t item, void* value, uint32_t* size) const;
    // Re-examines the camera and the delivery settings.
    void Wake() override;

    // The calls that are the queues' alone.
    using BufferQueues::Announce;
    using BufferQueues::BufferInfo;
    using BufferQueues::Fetch;
    using BufferQueues::PrepareClose;
    using BufferQueues::RegisterEvent;
    using BufferQueues::Revoke;
    using BufferQueues::UnregisterEvent;

private:
    using Queues = BufferQueues;

    void Run();
    bool ReadyToProduce() const;
    // Looks for a queued buffer without the lock for a short while; true when one came or the
    // thread was woken meanwhile, so that the caller looks again instead of sleeping through it.
    bool AwaitQueueingBriefly(Lock& lock);
    // Fills a buffer taken from the input queue with the next frame and delivers it.
    void Fill(Lock& lock, uintptr_t handle);

    const std::shared_ptr<CameraState> camera_;
    Delivery& delivery_;

    std::mutex control_;  // orders start, stop and their thread's lifetime
    // The acquisition thread's state from here on is guarded by the queues' lock.
    std::condition_variable wake_;
    bool waiting_for_buffers_ = false;
    uint64_t wake_ups_ = 0;  // wake-ups for anything but a queued buffer, counted under the lock

    static constexpr std::chrono::milliseconds kRecheck{100};
    // How long a free-running camera keeps looking for a buffer before it sleeps: in a busy
    // stream the next one is queued within microseconds, sooner than a sleep and a wake-up.
    static constexpr std::chrono::microseconds kQueueingSpin{50};
    // Frame periods shorter than this are kept by spinning rather than by timed waits.
    static constexpr std::chrono::microseconds kSpinnedPeriod{1000};
    std::atomic<bool> abandoned_{false};

    bool stopping_ = false;
    FrameFormat format_;
    uint64_t image_limit_ = 0;
    uint64_t produced_ = 0;
    uint64_t lost_ = 0;
    int64_t start_counter_ = 0;
    std::unique_ptr<platform::Thread> thread_;
};

}  // namespace tvn::sim
