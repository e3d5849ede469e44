#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/thread.h"
#include "sdk/jai_factory.h"
#include "sdk/sim/camera_state.h"
#include "sdk/sim/frame_writer.h"

namespace tvn::sim {

struct Delivery;

// The data stream of one camera: announced buffers, the queue of buffers waiting to be filled,
// the queue of filled buffers waiting to be fetched, and an acquisition thread that fills
// queued buffers in order while acquisition runs and the camera sends. The registered event is
// set while filled buffers wait and reset when none does; it is touched only under the
// stream's lock, so once unregistration returns the stream never touches it again.
class Stream final : public StreamWaker {
public:
    Stream(std::shared_ptr<CameraState> camera, Delivery& delivery);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    const std::shared_ptr<CameraState>& camera() const { return camera_; }

    J_Status Announce(void* data, uint32_t size, void* private_data, uintptr_t& handle);
    J_Status Queue(uintptr_t handle);
    J_Status Flush(uint32_t operation);
    J_Status Revoke(uintptr_t handle, void** data, void** private_data);
    // On success `registration` identifies this registration for Fetch.
    J_Status RegisterEvent(uint32_t type, J_NativeEvent event, uint64_t& registration);
    J_Status UnregisterEvent(uint32_t type);
    J_Status Start(uint32_t flags, uint64_t image_count);
    J_Status Stop(uint32_t flags);
    J_Status BufferInfo(uintptr_t handle, uint32_t item, void* value, uint32_t* size) const;
    J_Status StreamInfo(uint32_t item, void* value, uint32_t* size) const;
    // Takes the oldest filled buffer for the event condition of `registration`.
    J_Status Fetch(uint64_t registration, void* value, uint32_t* size);
    // Checks that the stream may close (not acquiring, no buffer announced) and drops the event.
    J_Status PrepareClose();
    // Re-examines the camera and the delivery settings.
    void Wake() override;

private:
    enum class State { kAnnounced, kQueued, kFilling, kDelivered };
    struct Buffer {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        void* private_data = nullptr;
        State state = State::kAnnounced;
        uint64_t frame_id = 0;
        uint64_t timestamp_us = 0;
        uint32_t filled = 0;
        FrameFormat format;
    };

    void Run();
    bool ReadyToProduce() const;
    bool NeedsBuffers() const;
    // Looks for a queued buffer without the lock for a short while; true when one came or the
    // thread was woken meanwhile, so that the caller looks again instead of sleeping through it.
    bool AwaitQueueingBriefly(std::unique_lock<std::mutex>& lock);
    // Publishes the input queue's length to AwaitQueueingBriefly; called after each change.
    void InputChanged() { input_length_.store(input_.size(), std::memory_order_relaxed); }
    void Deliver(std::unique_lock<std::mutex>& lock, uintptr_t handle);
    void SyncEvent();
    void MoveAll(std::vector<uintptr_t>& from, std::vector<uintptr_t>& to, State state);

    const std::shared_ptr<CameraState> camera_;
    Delivery& delivery_;

    std::mutex control_;  // orders start, stop and their thread's lifetime
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::unordered_map<uintptr_t, Buffer> buffers_;
    std::vector<uintptr_t> announced_;  // in announcement order
    std::vector<uintptr_t> input_;      // waiting to be filled, in queueing order
    std::vector<uintptr_t> output_;     // filled, waiting to be fetched

    bool waiting_for_buffers_ = false;
    uint64_t wake_ups_ = 0;  // wake-ups for anything but a queued buffer, counted under the lock
    std::atomic<std::size_t> input_length_{0};

    J_NativeEvent event_ = nullptr;
    uint64_t registration_ = 0;

    static constexpr std::chrono::milliseconds kRecheck{100};
    // How long a free-running camera keeps looking for a buffer before it sleeps: in a busy
    // stream the next one is queued within microseconds, sooner than a sleep and a wake-up.
    static constexpr std::chrono::microseconds kQueueingSpin{50};
    // Frame periods shorter than this are kept by spinning rather than by timed waits.
    static constexpr std::chrono::microseconds kSpinnedPeriod{1000};
    std::atomic<bool> abandoned_{false};

    bool acquiring_ = false;
    bool stopping_ = false;
    FrameFormat format_;
    uint64_t image_limit_ = 0;
    uint64_t produced_ = 0;
    uint64_t delivered_ = 0;
    uint64_t lost_ = 0;
    int64_t start_counter_ = 0;
    std::unique_ptr<platform::Thread> thread_;
};

}  // namespace tvn::sim
