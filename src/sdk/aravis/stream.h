#pragma once

#include <arv.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/thread.h"
#include "sdk/aravis/frame_ids.h"
#include "sdk/aravis/glib_ptr.h"
#include "sdk/jai_factory.h"

namespace tvn::aravis {

class Camera;

// The data stream of one camera over an Aravis stream. Announced buffers are wrapped, without
// a copy, in Aravis buffers over the caller's memory, so that images land where the caller reads
// them. The Aravis stream lives from the start of acquisition to its stop: while it is stopped
// Aravis holds none of the buffers. A delivery thread takes each buffer Aravis completes: a whole
// frame waits to be fetched, an incomplete one is counted as lost and handed back to Aravis;
// frames that found no buffer are counted as lost by the gaps in the frame IDs.
// The registered event is set while buffers wait to be fetched, and touched only under the
// stream's lock.
class Stream {
public:
    explicit Stream(std::shared_ptr<Camera> camera);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    J_Status Announce(void* data, uint32_t size, void* private_data, uintptr_t& handle);
    J_Status Queue(uintptr_t handle);
    J_Status Flush(uint32_t operation);
    J_Status Revoke(uintptr_t handle, void** data, void** private_data);
    J_Status RegisterEvent(uint32_t type, J_NativeEvent event, uint64_t& registration);
    J_Status UnregisterEvent(uint32_t type);
    J_Status Start(uint32_t flags, uint64_t image_count);
    J_Status Stop(uint32_t flags);
    J_Status BufferInfo(uintptr_t handle, uint32_t item, void* value, uint32_t* size) const;
    J_Status StreamInfo(uint32_t item, void* value, uint32_t* size) const;
    J_Status Fetch(uint64_t registration, void* value, uint32_t* size);
    // Checks that the stream may close (not acquiring, no buffer announced) and drops the event.
    J_Status PrepareClose();

private:
    enum class State { kAnnounced, kQueued, kDelivered };
    // What Aravis reported of the last frame, taken when the frame was delivered: the wrapper
    // itself is Aravis's to change while the buffer is queued.
    struct Frame {
        uint64_t timestamp_us = 0;
        uint64_t frame_id = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t filled = 0;
        uint32_t pixel_format = 0;
        uint32_t offset_x = 0;
        uint32_t offset_y = 0;
    };
    struct Buffer {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        void* private_data = nullptr;
        State state = State::kAnnounced;
        GObjectPtr<ArvBuffer> wrapper;  // this stream's own reference
        Frame frame;
    };

    void Run(ArvStream* stream);
    void TakeCompleted(ArvStream* stream, ArvBuffer* completed);
    void HandToAravis(Buffer& buffer);
    bool LimitReached() const { return image_limit_ != 0 && delivered_ >= image_limit_; }
    // Creates the Aravis stream, hands it every queued buffer and starts the delivery thread.
    J_Status BeginAravisStream();
    J_Status StartDelivery();
    void StopDelivery();
    // Ends the delivery thread and the Aravis stream, which gives every buffer it held back
    // (they stay queued).
    void EndAravisStream();
    void MoveQueuedTo(State state);
    void SyncEvent();
    // Adds the Aravis stream's resent and missing packets to those of this acquisition.
    void TakePacketCounts();

    std::shared_ptr<Camera> camera_;
    std::mutex control_;  // orders start, stop and the flushes that restart the Aravis stream
    mutable std::mutex mutex_;
    std::unordered_map<uintptr_t, Buffer> buffers_;
    std::unordered_map<ArvBuffer*, uintptr_t> by_wrapper_;
    std::vector<uintptr_t> announced_;  // in announcement order
    std::deque<uintptr_t> output_;      // delivered, oldest first
    GObjectPtr<ArvStream> arv_stream_;
    std::unique_ptr<platform::Thread> thread_;
    std::atomic<bool> stopping_{false};
    bool acquiring_ = false;
    uint64_t image_limit_ = 0;
    int64_t start_time_us_ = 0;
    uint64_t delivered_ = 0;
    uint64_t incomplete_ = 0;  // frames Aravis returned incomplete
    FrameGaps skipped_;        // frames Aravis never returned (no buffer), by the frame IDs
    uint64_t resent_packets_ = 0;
    uint64_t missing_packets_ = 0;
    size_t queued_ = 0;
    J_NativeEvent event_ = nullptr;
    uint64_t registration_ = 0;
};

}  // namespace tvn::aravis
