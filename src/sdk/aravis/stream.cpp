#include "sdk/aravis/stream.h"

#include <algorithm>
#include <string>

#include "platform/debug_output.h"
#include "platform/event.h"
#include "sdk/aravis/camera.h"
#include "sdk/aravis/late_release.h"
#include "sdk/common/handle_table.h"
#include "sdk/common/value_out.h"

namespace tvn::aravis {
namespace {

using sdk::CopyValue;

// How long the delivery thread waits for a frame before it looks at the stop request again.
constexpr guint64 kPopTimeoutUs = 20000;

J_Status OrderViolation(const char* function, const char* reason) {
    platform::DebugOutput(std::string("TvnAravis: ") + function + " refused: " + reason);
    return J_ERR_WRONG_STATE;
}

// A positive number of microseconds from the environment, or 0.
guint MicrosecondsFromEnvironment(const char* name) {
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

ArvBuffer* ExtraReference(const GObjectPtr<ArvBuffer>& wrapper) {
    return static_cast<ArvBuffer*>(g_object_ref(wrapper.get()));
}

}  // namespace

Stream::Stream(std::shared_ptr<Camera> camera) : camera_(std::move(camera)) {}

Stream::~Stream() {
    {
        std::lock_guard control(control_);
        if (acquiring_) EndAravisStream();
    }
    camera_->DetachStream();
}

J_Status Stream::Announce(void* data, uint32_t size, void* private_data, uintptr_t& handle) {
    if (data == nullptr || size == 0) return J_ERR_INVALID_PARAMETER;
    Buffer buffer;
    buffer.data = static_cast<uint8_t*>(data);
    buffer.size = size;
    buffer.private_data = private_data;
    // Aravis fills the caller's memory itself and never frees it.
    buffer.wrapper.reset(arv_buffer_new_full(size, data, nullptr, nullptr));
    if (!buffer.wrapper) return J_ERR_ERROR;
    std::lock_guard lock(mutex_);
    handle = sdk::NextHandleId();
    by_wrapper_.emplace(buffer.wrapper.get(), handle);
    buffers_.emplace(handle, std::move(buffer));
    announced_.push_back(handle);
    return J_OK;
}

void Stream::HandToAravis(Buffer& buffer) {
    // Aravis takes a reference of its own, which it gives back when it is done with the buffer.
    arv_stream_push_buffer(arv_stream_.get(), ExtraReference(buffer.wrapper));
}

J_Status Stream::Queue(uintptr_t handle) {
    std::lock_guard lock(mutex_);
    const auto found = buffers_.find(handle);
    if (found == buffers_.end()) return J_ERR_INVALID_HANDLE;
    // A buffer that is queued or waits to be fetched is refused: it is never delivered twice.
    if (found->second.state != State::kAnnounced) return J_ERR_WRONG_STATE;
    found->second.state = State::kQueued;
    ++queued_;
    if (arv_stream_ && !LimitReached()) HandToAravis(found->second);
    return J_OK;
}

void Stream::MoveQueuedTo(State state) {
    for (const uintptr_t handle : announced_) {
        Buffer& buffer = buffers_[handle];
        if (buffer.state != State::kQueued) continue;
        buffer.state = state;
        if (state == State::kDelivered) {
            buffer.frame = Frame{};
            output_.push_back(handle);
        }
    }
    queued_ = 0;
}

J_Status Stream::Flush(uint32_t operation) {
    if (operation > J_QUEUE_DISCARD_ALL) return J_ERR_INVALID_PARAMETER;
    std::lock_guard control(control_);
    // Aravis gives no queued buffer back while its stream runs: its receiving thread is
    // stopped, which drops every buffer it held, and started again around a flush that takes
    // queued buffers out.
    const bool takes_queued =
        operation == J_QUEUE_INPUT_TO_OUTPUT || operation == J_QUEUE_DISCARD_ALL;
    const bool restart = acquiring_ && takes_queued;
    if (restart) {
        // The stream itself stays, so that the camera keeps sending to the same socket.
        StopDelivery();
        arv_stream_stop_thread(arv_stream_.get(), TRUE);
    }
    {
        std::lock_guard lock(mutex_);
        switch (operation) {
            case J_QUEUE_INPUT_TO_OUTPUT:
                MoveQueuedTo(State::kDelivered);
                break;
            case J_QUEUE_DISCARD_OUTPUT:
                for (const uintptr_t handle : output_) buffers_[handle].state = State::kAnnounced;
                output_.clear();
                break;
            case J_QUEUE_ALL_TO_INPUT:
            case J_QUEUE_UNQUEUED_TO_INPUT:
                if (operation == J_QUEUE_ALL_TO_INPUT) {
                    for (const uintptr_t handle : output_) {
                        buffers_[handle].state = State::kAnnounced;
                    }
                    output_.clear();
                }
                for (const uintptr_t handle : announced_) {
                    Buffer& buffer = buffers_[handle];
                    if (buffer.state != State::kAnnounced) continue;
                    buffer.state = State::kQueued;
                    ++queued_;
                    if (arv_stream_ && !LimitReached()) HandToAravis(buffer);
                }
                break;
            default:  // J_QUEUE_DISCARD_ALL
                MoveQueuedTo(State::kAnnounced);
                for (const uintptr_t handle : output_) buffers_[handle].state = State::kAnnounced;
                output_.clear();
                break;
        }
        SyncEvent();
    }
    if (!restart) return J_OK;
    arv_stream_start_thread(arv_stream_.get());
    return StartDelivery();
}

J_Status Stream::Revoke(uintptr_t handle, void** data, void** private_data) {
    std::lock_guard lock(mutex_);
    const auto found = buffers_.find(handle);
    if (found == buffers_.end()) return J_ERR_INVALID_HANDLE;
    if (acquiring_) {
        return OrderViolation("J_DataStream_RevokeBuffer", "acquisition is still running");
    }
    if (found->second.state != State::kAnnounced) {
        return OrderViolation("J_DataStream_RevokeBuffer",
                              "the buffer is still queued; flush the queues first");
    }
    if (G_OBJECT(found->second.wrapper.get())->ref_count > 1) {
        // Aravis gives its references back when its stream ends; the memory must not go first.
        return OrderViolation("J_DataStream_RevokeBuffer", "Aravis still holds the buffer");
    }
    if (data != nullptr) *data = found->second.data;
    if (private_data != nullptr) *private_data = found->second.private_data;
    by_wrapper_.erase(found->second.wrapper.get());
    buffers_.erase(found);
    announced_.erase(std::find(announced_.begin(), announced_.end(), handle));
    return J_OK;
}

J_Status Stream::RegisterEvent(uint32_t type, J_NativeEvent event, uint64_t& registration) {
    if (type != J_EVENT_NEW_BUFFER || event == nullptr) return J_ERR_INVALID_PARAMETER;
    static std::atomic<uint64_t> registrations{0};
    std::lock_guard lock(mutex_);
    if (event_ != nullptr) return J_ERR_WRONG_STATE;
    event_ = event;
    registration_ = ++registrations;
    registration = registration_;
    SyncEvent();
    return J_OK;
}

J_Status Stream::UnregisterEvent(uint32_t type) {
    if (type != J_EVENT_NEW_BUFFER) return J_ERR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    if (event_ == nullptr) return J_ERR_WRONG_STATE;
    event_ = nullptr;
    registration_ = 0;
    return J_OK;
}

void Stream::SyncEvent() {
    if (event_ == nullptr) return;
    if (output_.empty()) {
        platform::ResetNativeEvent(event_);
    } else {
        platform::SetNativeEvent(event_);
    }
}

J_Status Stream::Start(uint32_t flags, uint64_t image_count) {
    if (flags != J_ACQ_START_DEFAULT && flags != J_ACQ_START_NEXT_FRAME) {
        return J_ERR_INVALID_PARAMETER;
    }
    std::lock_guard control(control_);
    {
        std::lock_guard lock(mutex_);
        if (acquiring_) return J_ERR_WRONG_STATE;
        image_limit_ = image_count;
        delivered_ = 0;
        incomplete_ = 0;
        skipped_ = FrameGaps{};
        resent_packets_ = 0;
        missing_packets_ = 0;
        start_time_us_ = g_get_real_time();
    }
    if (J_Status s = BeginAravisStream()) return s;
    std::lock_guard lock(mutex_);
    acquiring_ = true;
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
        Report("cannot open the camera's stream channel", error);
        return J_ERR_ERROR;
    }
    if (ARV_IS_GV_STREAM(created.get())) TuneGvStream(created.get());
    {
        std::lock_guard lock(mutex_);
        arv_stream_ = std::move(created);
    }
    return StartDelivery();
}

J_Status Stream::StartDelivery() {
    ArvStream* stream = nullptr;
    {
        std::lock_guard lock(mutex_);
        stream = arv_stream_.get();
        if (!LimitReached()) {
            for (const uintptr_t handle : announced_) {
                Buffer& buffer = buffers_[handle];
                if (buffer.state == State::kQueued) HandToAravis(buffer);
            }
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

void Stream::StopDelivery() {
    stopping_ = true;
    thread_.reset();
}

void Stream::EndAravisStream() {
    StopDelivery();
    GObjectPtr<ArvStream> ended;
    {
        std::lock_guard lock(mutex_);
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
    {
        std::lock_guard lock(mutex_);
        if (!acquiring_) return J_ERR_WRONG_STATE;
    }
    EndAravisStream();
    std::lock_guard lock(mutex_);
    acquiring_ = false;
    // What a user tuning the network asks for first; the contract has no item for it.
    platform::DebugOutput("TvnAravis: packets of the stream: " + std::to_string(resent_packets_) +
                          " resent, " + std::to_string(missing_packets_) + " missing");
    return J_OK;
}

void Stream::Run(ArvStream* stream) {
    while (!stopping_.load()) {
        ArvBuffer* completed = arv_stream_timeout_pop_buffer(stream, kPopTimeoutUs);
        if (completed != nullptr) TakeCompleted(stream, completed);
    }
}

void Stream::TakeCompleted(ArvStream* stream, ArvBuffer* completed) {
    std::lock_guard lock(mutex_);
    const auto known = by_wrapper_.find(completed);
    Buffer* buffer = known == by_wrapper_.end() ? nullptr : &buffers_[known->second];
    const ArvBufferStatus status = arv_buffer_get_status(completed);
    if (buffer == nullptr || stopping_.load()) {
        g_object_unref(completed);
        return;
    }
    // Aravis's own underrun count grows once for every packet that finds no buffer, not once a
    // frame: the frame IDs tell the frames.
    skipped_.Add(arv_buffer_get_frame_id(completed));
    if (status != ARV_BUFFER_STATUS_SUCCESS) {
        // An incomplete frame is lost; the buffer goes straight back to be filled again.
        if (incomplete_++ % 100 == 0) {
            platform::DebugOutput("TvnAravis: incomplete frame (Aravis buffer status " +
                                  std::to_string(static_cast<int>(status)) + ") counted as lost; " +
                                  std::to_string(incomplete_) + " so far");
        }
        arv_stream_push_buffer(stream, completed);
        return;
    }
    g_object_unref(completed);
    if (LimitReached()) return;  // stays queued, held back until the next start
    Frame& frame = buffer->frame;
    const int64_t system_us =
        static_cast<int64_t>(arv_buffer_get_system_timestamp(completed) / 1000);
    frame.timestamp_us = static_cast<uint64_t>(std::max<int64_t>(0, system_us - start_time_us_));
    frame.frame_id = arv_buffer_get_frame_id(completed);
    size_t filled = 0;
    arv_buffer_get_data(completed, &filled);
    frame.filled = static_cast<uint32_t>(std::min<size_t>(filled, buffer->size));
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
    buffer->state = State::kDelivered;
    --queued_;
    output_.push_back(known->second);
    ++delivered_;
    SyncEvent();
}

void Stream::TakePacketCounts() {
    if (!arv_stream_ || !ARV_IS_GV_STREAM(arv_stream_.get())) return;
    guint64 resent = 0;
    guint64 missing = 0;
    arv_gv_stream_get_statistics(ARV_GV_STREAM(arv_stream_.get()), &resent, &missing);
    resent_packets_ += resent;
    missing_packets_ += missing;
}

J_Status Stream::BufferInfo(uintptr_t handle, uint32_t item, void* value, uint32_t* size) const {
    std::lock_guard lock(mutex_);
    const auto found = buffers_.find(handle);
    if (found == buffers_.end()) return J_ERR_INVALID_HANDLE;
    const Buffer& buffer = found->second;
    const Frame& frame = buffer.frame;
    switch (item) {
        case J_BUFFER_INFO_BASE:
            return CopyValue(static_cast<void*>(buffer.data), value, size);
        case J_BUFFER_INFO_SIZE:
            return CopyValue(buffer.size, value, size);
        case J_BUFFER_INFO_PRIVATE:
            return CopyValue(buffer.private_data, value, size);
        case J_BUFFER_INFO_TIMESTAMP:
            return CopyValue(frame.timestamp_us, value, size);
        case J_BUFFER_INFO_FRAME_ID:
            return CopyValue(frame.frame_id, value, size);
        case J_BUFFER_INFO_WIDTH:
            return CopyValue(frame.width, value, size);
        case J_BUFFER_INFO_HEIGHT:
            return CopyValue(frame.height, value, size);
        case J_BUFFER_INFO_FILLED_SIZE:
            return CopyValue(frame.filled, value, size);
        case J_BUFFER_INFO_PIXEL_FORMAT:
            return CopyValue(frame.pixel_format, value, size);
        case J_BUFFER_INFO_OFFSET_X:
            return CopyValue(frame.offset_x, value, size);
        case J_BUFFER_INFO_OFFSET_Y:
            return CopyValue(frame.offset_y, value, size);
        default:
            return J_ERR_INVALID_PARAMETER;
    }
}

J_Status Stream::StreamInfo(uint32_t item, void* value, uint32_t* size) const {
    uint64_t result = 0;
    if (item == J_STREAM_INFO_PAYLOAD_SIZE) {
        if (J_Status s = camera_->RefuseIfGone("J_DataStream_GetStreamInfo \"PayloadSize\"")) {
            return s;
        }
        // Asked first: the camera's lock is never taken under the stream's.
        std::lock_guard camera_lock(camera_->mutex());
        GErrorSlot error;
        const gint64 payload =
            arv_device_get_integer_feature_value(camera_->device(), "PayloadSize", error.out());
        if (error.failed()) return camera_->Failed("PayloadSize", error);
        result = static_cast<uint64_t>(std::max<gint64>(0, payload));
        return CopyValue(result, value, size);
    }
    {
        std::lock_guard lock(mutex_);
        const uint64_t lost = incomplete_ + skipped_.missed();
        switch (item) {
            case J_STREAM_INFO_ANNOUNCED:
                result = announced_.size();
                break;
            case J_STREAM_INFO_DELIVERED:
                result = delivered_;
                break;
            case J_STREAM_INFO_STARTED:
                result = delivered_ + lost;
                break;
            case J_STREAM_INFO_LOST:
                result = lost;
                break;
            case J_STREAM_INFO_AWAIT_FETCH:
                result = output_.size();
                break;
            case J_STREAM_INFO_AWAIT_FILL:
                result = queued_;
                break;
            case J_STREAM_INFO_IS_GRABBING:
                result = acquiring_ ? 1 : 0;
                break;
            default:
                return J_ERR_INVALID_PARAMETER;
        }
    }
    return CopyValue(result, value, size);
}

J_Status Stream::Fetch(uint64_t registration, void* value, uint32_t* size) {
    std::lock_guard lock(mutex_);
    if (event_ == nullptr || registration != registration_) return J_ERR_WRONG_STATE;
    if (output_.empty()) return J_ERR_TIMEOUT;
    const auto handle = sdk::HandleOf<J_BufferHandle>(output_.front());
    if (J_Status s = CopyValue(handle, value, size)) return s;
    buffers_[output_.front()].state = State::kAnnounced;
    output_.pop_front();
    SyncEvent();
    return J_OK;
}

J_Status Stream::PrepareClose() {
    std::lock_guard lock(mutex_);
    if (acquiring_) return OrderViolation("J_DataStream_Close", "acquisition is still running");
    if (!buffers_.empty()) {
        return OrderViolation("J_DataStream_Close",
                              "buffers are still announced; revoke them first");
    }
    event_ = nullptr;
    registration_ = 0;
    return J_OK;
}

}  // namespace tvn::aravis
