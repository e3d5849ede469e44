#include "sdk/aravis/stream.h"

#include <algorithm>
#include <string>

#include "platform/debug_log.h"
#include "sdk/aravis/aravis_texts.h"
#include "sdk/aravis/camera.h"
#include "sdk/aravis/late_release.h"
#include "sdk/common/value_out.h"

namespace tvn::aravis {
namespace {

using sdk::CopyValue;

// How long the delivery thread waits for a frame before it looks at the stop request again.
constexpr guint64 kPopTimeoutUs = 20000;

// A positive number of microseconds from the environment, or 0.
guint MicrosecondsFromEnvironment(const char* name) {
    // Zero stands for "keep the default" at the callers, so an unset variable, text without a
    // leading number and a value above G_MAXUINT all end there. Parsing stops at the first
    // character that is not a digit: "250ms" gives 250, still counted in microseconds.
    const char* text = g_getenv(name);
    if (text == nullptr) return 0;
    const guint64 value = g_ascii_strtoull(text, nullptr, 10);
    return value > 0 && value <= G_MAXUINT ? static_cast<guint>(value) : 0;
}

void TuneGvStream(ArvStream* stream) {
    // Sized by Aravis to hold a whole frame, so that a burst does not overflow the socket.
    g_object_set(stream, "socket-buffer", ARV_GV_STREAM_SOCKET_BUFFER_AUTO, nullptr);
    // How long Aravis waits for a missing packet and for a whole frame before it gives the
    // frame up as incomplete; Aravis's defaults unless the network asks for others.
    if (const guint timeout = MicrosecondsFromEnvironment("TVN_ARAVIS_PACKET_TIMEOUT_US")) {
        g_object_set(stream, "packet-timeout", timeout, nullptr);
    }
    if (const guint retention = MicrosecondsFromEnvironment("TVN_ARAVIS_FRAME_RETENTION_US")) {
        g_object_set(stream, "frame-retention", retention, nullptr);
    }
}

// arv_stream_push_buffer takes over the reference it is given. Pushing the wrapper's own one would
// leave the stream's pointer owning nothing, so each push is given a new one.
ArvBuffer* ExtraReference(const GObjectPtr<ArvBuffer>& wrapper) {
    return static_cast<ArvBuffer*>(g_object_ref(wrapper.get()));
}

}  // namespace

Stream::Stream(std::shared_ptr<Camera> camera) : Queues("TvnAravis"), camera_(std::move(camera)) {}

Stream::~Stream() {
    {
        std::lock_guard control(control_);
        if (acquiring(Hold())) EndAravisStream();
    }
    camera_->DetachStream();
}

J_Status Stream::Announce(void* data, uint32_t size, void* private_data, uintptr_t& handle) {
    return Queues::Announce(data, size, private_data, handle, [&](GObjectPtr<ArvBuffer>& wrapper) {
        // Aravis fills the caller's memory itself and never frees it.
        wrapper.reset(arv_buffer_new_full(size, data, nullptr, nullptr));
        return wrapper != nullptr;
    });
}

void Stream::HandToAravis(Queues::Buffer& buffer) {
    // Aravis takes a reference of its own, which it gives back when it is done with the buffer.
    arv_stream_push_buffer(arv_stream_.get(), ExtraReference(buffer.own));
}

void Stream::HandOverWhileReceiving(const Lock& lock, Queues::Buffer& buffer) {
    if (arv_stream_ && !LimitReached(lock)) HandToAravis(buffer);
}

J_Status Stream::Queue(uintptr_t handle) {
    return Queues::Queue(handle, [this](const Lock& lock, Queues::Buffer& buffer) {
        HandOverWhileReceiving(lock, buffer);
    });
}

J_Status Stream::Flush(uint32_t operation) {
    if (operation > J_QUEUE_DISCARD_ALL) return J_ERR_INVALID_PARAMETER;
    std::lock_guard control(control_);
    // Aravis gives no queued buffer back while its stream runs: its receiving thread is
    // stopped, which drops every buffer it held, and started again around a flush that takes
    // queued buffers out.
    const bool takes_queued =
        operation == J_QUEUE_INPUT_TO_OUTPUT || operation == J_QUEUE_DISCARD_ALL;
    const bool restart = takes_queued && acquiring(Hold());
    if (restart) {
        // The stream itself stays, so that the camera keeps sending to the same socket.
        StopDelivery();
        arv_stream_stop_thread(arv_stream_.get(), TRUE);
    }
    const J_Status status = Queues::Flush(
        operation,
        [this](const Lock& lock, Queues::Buffer& buffer) { HandOverWhileReceiving(lock, buffer); });
    if (!restart) return status;
    arv_stream_start_thread(arv_stream_.get());
    return StartDelivery();
}

J_Status Stream::Revoke(uintptr_t handle, void** data, void** private_data) {
    return Queues::Revoke(
        handle, data, private_data, [](const GObjectPtr<ArvBuffer>& wrapper) -> const char* {
            // Aravis gives its references back when its stream ends: the memory must not go first.
            return G_OBJECT(wrapper.get())->ref_count > 1 ? texts::kAravisHoldsBuffer : nullptr;
        });
}

J_Status Stream::Start(uint32_t flags, uint64_t image_count) {
    if (flags != J_ACQ_START_DEFAULT && flags != J_ACQ_START_NEXT_FRAME) {
        return J_ERR_INVALID_PARAMETER;
    }
    std::lock_guard control(control_);
    {
        const Lock lock = Hold();
        if (J_Status s = BeginAcquisition(lock)) return s;
        image_limit_ = image_count;
        incomplete_ = 0;
        skipped_ = FrameGaps{};
        resent_packets_ = 0;
        missing_packets_ = 0;
        start_time_us_ = g_get_real_time();
    }
    if (J_Status s = BeginAravisStream()) {
        EndAcquisition(Hold());
        return s;
    }
    return J_OK;
}

J_Status Stream::BeginAravisStream() {
    if (J_Status s = camera_->RefuseIfGone("J_DataStream_StartAcquisition")) return s;
    GErrorSlot error;
    GObjectPtr<ArvStream> created;
    {
        std::lock_guard camera_lock(camera_->mutex());
        created.reset(arv_device_create_stream(camera_->device(), nullptr, nullptr, error.out()));
    }
    if (!created) {
        Report(texts::kStreamNotOpened, error);
        return J_ERR_ERROR;
    }
    if (ARV_IS_GV_STREAM(created.get())) TuneGvStream(created.get());
    {
        const Lock lock = Hold();
        arv_stream_ = std::move(created);
    }
    return StartDelivery();
}

J_Status Stream::StartDelivery() {
    ArvStream* stream = nullptr;
    {
        const Lock lock = Hold();
        stream = arv_stream_.get();
        if (!LimitReached(lock)) {
            ForEachQueued(lock, [this](Queues::Buffer& buffer) { HandToAravis(buffer); });
        }
    }
    stopping_ = false;
    thread_ = platform::Thread::Create([this, stream] { Run(stream); });
    if (!thread_) {
        EndAravisStream();
        return J_ERR_ERROR;
    }
    return J_OK;
}

// Call this without mutex_: the thread takes that lock in TakeCompleted and could not finish while
// it is held here. The thread notices the flag after its current wait, at most about 20 ms.
void Stream::StopDelivery() {
    stopping_ = true;
    thread_.reset();
}

void Stream::EndAravisStream() {
    StopDelivery();
    GObjectPtr<ArvStream> ended;
    {
        const Lock lock = Hold();
        TakePacketCounts();
        ended = std::move(arv_stream_);
    }
    // Destroying the Aravis stream stops its receiving thread and drops its references of
    // every buffer it held (a revocation checks that none is left).
    if (!ended || !camera_->gone()) return;
    // It would also close the camera's stream channel, waiting out the time-out of a camera
    // that is gone: the buffers are dropped here, the rest is left to the background.
    arv_stream_stop_thread(ended.get(), TRUE);
    ReleaseLater(ended.release());
}

J_Status Stream::Stop(uint32_t flags) {
    if (flags != J_ACQ_STOP_DEFAULT && flags != J_ACQ_STOP_KILL) return J_ERR_INVALID_PARAMETER;
    std::lock_guard control(control_);
    if (!acquiring(Hold())) return J_ERR_WRONG_STATE;
    EndAravisStream();
    const Lock lock = Hold();
    EndAcquisition(lock);
    // What a user tuning the network asks for first; the contract has no item for it.
    platform::LogFormatted(texts::kStreamPackets, static_cast<unsigned long long>(resent_packets_),
                           static_cast<unsigned long long>(missing_packets_));
    return J_OK;
}

void Stream::Run(ArvStream* stream) {
    while (!stopping_.load()) {
        ArvBuffer* completed = arv_stream_timeout_pop_buffer(stream, kPopTimeoutUs);
        if (completed != nullptr) TakeCompleted(stream, completed);
    }
}

void Stream::TakeCompleted(ArvStream* stream, ArvBuffer* completed) {
    const Lock lock = Hold();
    const uintptr_t handle = Find(
        lock, [completed](const Queues::Buffer& buffer) { return buffer.own.get() == completed; });
    const ArvBufferStatus status = arv_buffer_get_status(completed);
    if (handle == 0 || stopping_.load()) {
        g_object_unref(completed);
        return;
    }
    // Aravis's own underrun count grows once for every packet that finds no buffer, not once a
    // frame: the frame IDs tell the frames.
    skipped_.Add(arv_buffer_get_frame_id(completed));
    if (status != ARV_BUFFER_STATUS_SUCCESS) {
        // An incomplete frame is lost; the buffer goes straight back to be filled again.
        if (incomplete_++ % 100 == 0) {
            platform::LogFormatted(texts::kIncompleteFrame, static_cast<int>(status),
                                   static_cast<unsigned long long>(incomplete_));
        }
        arv_stream_push_buffer(stream, completed);
        return;
    }
    g_object_unref(completed);
    if (LimitReached(lock)) return;  // stays queued, held back until the next start
    sdk::FrameInfo frame;
    const int64_t system_us =
        static_cast<int64_t>(arv_buffer_get_system_timestamp(completed) / 1000);
    frame.timestamp_us = static_cast<uint64_t>(std::max<int64_t>(0, system_us - start_time_us_));
    frame.frame_id = arv_buffer_get_frame_id(completed);
    size_t filled = 0;
    arv_buffer_get_data(completed, &filled);
    frame.filled = static_cast<uint32_t>(std::min<size_t>(filled, At(lock, handle).size));
    if (arv_buffer_get_payload_type(completed) == ARV_BUFFER_PAYLOAD_TYPE_IMAGE) {
        gint x = 0;
        gint y = 0;
        gint width = 0;
        gint height = 0;
        arv_buffer_get_image_region(completed, &x, &y, &width, &height);
        frame.width = static_cast<uint32_t>(width);
        frame.height = static_cast<uint32_t>(height);
        frame.offset_x = static_cast<uint32_t>(x);
        frame.offset_y = static_cast<uint32_t>(y);
        frame.pixel_format = arv_buffer_get_image_pixel_format(completed);
    }
    Deliver(lock, handle, frame);
}

void Stream::TakePacketCounts() {
    if (!arv_stream_ || !ARV_IS_GV_STREAM(arv_stream_.get())) return;
    guint64 resent = 0;
    guint64 missing = 0;
    arv_gv_stream_get_statistics(ARV_GV_STREAM(arv_stream_.get()), &resent, &missing);
    resent_packets_ += resent;
    missing_packets_ += missing;
}

J_Status Stream::StreamInfo(uint32_t item, void* value, uint32_t* size) const {
    if (item == J_STREAM_INFO_PAYLOAD_SIZE) {
        if (J_Status s = camera_->RefuseIfGone("J_DataStream_GetStreamInfo \"PayloadSize\"")) {
            return s;
        }
        // Not under the stream's lock: the camera's lock is never taken under it.
        std::lock_guard camera_lock(camera_->mutex());
        GErrorSlot error;
        const gint64 payload =
            arv_device_get_integer_feature_value(camera_->device(), "PayloadSize", error.out());
        if (error.failed()) return camera_->Failed("PayloadSize", error);
        return CopyValue(static_cast<uint64_t>(std::max<gint64>(0, payload)), value, size);
    }
    return Queues::StreamInfo(
        item,
        [this](const Lock& lock) {
            const uint64_t lost = incomplete_ + skipped_.missed();
            return sdk::FrameCounts{delivered(lock) + lost, lost};
        },
        value, size);
}

}  // namespace tvn::aravis
