#pragma once

#include <arv.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/thread.h"
#include "sdk/aravis/frame_ids.h"
#include "sdk/aravis/glib_ptr.h"
#include "sdk/common/buffer_queues.h"
#include "sdk/jai_factory.h"

namespace tvn::aravis {

class Camera;

// The data stream of one camera over an Aravis stream. Announced buffers are wrapped, without
// a copy, in Aravis buffers over the caller's memory, so that images land where the caller reads
// them. The Aravis stream lives from the start of acquisition to its stop: while it is stopped
// Aravis holds none of the buffers. A delivery thread takes each buffer Aravis completes: a whole
// frame waits to be fetched, an incomplete one is counted as lost and handed back to Aravis;
// frames that found no buffer are counted as lost by the gaps in the frame IDs. The contract's
// queues are the buffer queues every backend keeps alike (sdk::BufferQueues), each buffer with
// its Aravis buffer: this stream's own reference. Their lock also guards the Aravis stream and
// the counts here.
class Stream : private sdk::BufferQueues<GObjectPtr<ArvBuffer>> {
public:
    explicit Stream(std::shared_ptr<Camera> camera);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    J_Status Announce(void* data, uint32_t size, void* private_data, uintptr_t& handle);
    J_Status Queue(uintptr_t handle);
    J_Status Flush(uint32_t operation);
    J_Status Revoke(uintptr_t handle, void** data, void** private_data);
    J_Status Start(uint32_t flags, uint64_t image_count);
    J_Status Stop(uint32_t flags);
    J_Status StreamInfo(uint32_t item, void* value, uint32_t* size) const;

    // The calls that are the queues' alone.
    using BufferQueues::BufferInfo;
    using BufferQueues::Fetch;
    using BufferQueues::PrepareClose;
    using BufferQueues::RegisterEvent;
    using BufferQueues::UnregisterEvent;

private:
    using Queues = BufferQueues;

    void Run(ArvStream* stream);
    void TakeCompleted(ArvStream* stream, ArvBuffer* completed);
    void HandToAravis(Queues::Buffer& buffer);
    // Hands a newly queued buffer to Aravis while its stream runs and frames are still wanted.
    void HandOverWhileReceiving(const Lock& lock, Queues::Buffer& buffer);
    bool LimitReached(const Lock& lock) const {
        return image_limit_ != 0 && delivered(lock) >= image_limit_;
    }
    // Creates the Aravis stream, hands it every queued buffer and starts the delivery thread.
    J_Status BeginAravisStream();
    J_Status StartDelivery();
    void StopDelivery();
    // Ends the delivery thread and the Aravis stream, which gives every buffer it held back
    // (they stay queued).
    void EndAravisStream();
    // Adds the Aravis stream's resent and missing packets to those of this acquisition.
    void TakePacketCounts();

    std::shared_ptr<Camera> camera_;
    std::mutex control_;  // orders start, stop and the flushes that restart the Aravis stream
    // Guarded by the queues' lock from here on, but for the delivery thread and its flag.
    GObjectPtr<ArvStream> arv_stream_;
    uint64_t image_limit_ = 0;
    int64_t start_time_us_ = 0;
    uint64_t incomplete_ = 0;  // frames Aravis returned incomplete
    FrameGaps skipped_;        // frames Aravis never returned (no buffer), by the frame IDs
    uint64_t resent_packets_ = 0;
    uint64_t missing_packets_ = 0;
    std::unique_ptr<platform::Thread> thread_;
    std::atomic<bool> stopping_{false};
};

}  // namespace tvn::aravis
