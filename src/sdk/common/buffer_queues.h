#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/debug_output.h"
#include "platform/event.h"
#include "sdk/common/common_texts.h"
#include "sdk/common/handle_table.h"
#include "sdk/common/value_out.h"
#include "sdk/jai_factory.h"

namespace tvn::sdk {

// What a buffer reports of the last frame that filled it.
struct FrameInfo {
    uint64_t timestamp_us = 0;  // since acquisition start
    uint64_t frame_id = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t filled = 0;  // image bytes
    uint32_t pixel_format = 0;
    uint32_t offset_x = 0;
    uint32_t offset_y = 0;
};

// The frames a backend counts itself: how many the camera began and how many were lost.
struct FrameCounts {
    uint64_t started = 0;
    uint64_t lost = 0;
};

// Writes "<backend>: <function> refused: <why>" to the debug output; a call out of order.
inline J_Status RefuseOutOfOrder(const char* backend, const char* function, const char* why) {
    platform::DebugOutput(std::string(backend) + ": " + function + texts::kRefused + why);
    return J_ERR_WRONG_STATE;
}

// Where an announced buffer is: with the user, queued (waiting to be filled), being filled by
// the backend (in no queue, its memory the backend's), or delivered (waiting to be fetched).
enum class BufferState { kAnnounced, kQueued, kFilling, kDelivered };

struct NoBackendData {};

// One announced buffer: the user's memory, its place, its last frame, and what the backend
// keeps of its own for it.
template <typename Own>
struct StreamBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    void* private_data = nullptr;
    BufferState state = BufferState::kAnnounced;
    FrameInfo frame;
    Own own{};
};

// The bookkeeping of one data stream, the same for every backend: the announced buffers, the
// input queue (buffers waiting to be filled, in queueing order) and the output queue (filled
// buffers waiting to be fetched, oldest first), the flushes between them, the rules for
// announcing, revoking and closing, the registered new-buffer event and the counts.
//
// One lock guards it all. The contract's calls take it themselves; the backend's delivery
// side holds it (Hold) and passes it to the operations that need it, which is also the lock
// of the backend's own acquisition state, so that a delivery thread can wait on a condition of
// both. The registered event is set while a filled buffer waits and reset when none does, only
// under the lock: once UnregisterEvent returns the event is never touched again.
template <typename Own = NoBackendData>
class BufferQueues {
public:
    using Buffer = StreamBuffer<Own>;
    using Lock = std::unique_lock<std::mutex>;

    // `backend` starts each debug line of a refusal ("TvnSim").
    explicit BufferQueues(const char* backend) : backend_(backend) {}
    BufferQueues(const BufferQueues&) = delete;
    BufferQueues& operator=(const BufferQueues&) = delete;

    // ---- The contract's calls.

    // `make_own(Own&)` fills in the backend's data of the new buffer; false when the backend
    // cannot take the buffer (J_ERR_ERROR, nothing announced).
    template <typename MakeOwn>
    J_Status Announce(void* data, uint32_t size, void* private_data, uintptr_t& handle,
                      MakeOwn make_own) {
        if (data == nullptr || size == 0) return J_ERR_INVALID_PARAMETER;
        std::lock_guard lock(mutex_);
        if (acquiring_) {
            return RefuseOutOfOrder(backend_, "J_DataStream_AnnounceBuffer",
                                    texts::kAnnounceWhileAcquiring);
        }
        const bool known = std::any_of(buffers_.begin(), buffers_.end(), [&](const auto& entry) {
            return entry.second.data == data;
        });
        if (known) return J_ERR_INVALID_PARAMETER;
        Buffer buffer;
        buffer.data = static_cast<uint8_t*>(data);
        buffer.size = size;
        buffer.private_data = private_data;
        if (!make_own(buffer.own)) return J_ERR_ERROR;
        handle = NextHandleId();
        buffers_.emplace(handle, std::move(buffer));
        announced_.push_back(handle);
        // Each buffer is in at most one queue: with this capacity queueing never allocates.
        input_.reserve(announced_.size());
        output_.reserve(announced_.size());
        return J_OK;
    }

    J_Status Announce(void* data, uint32_t size, void* private_data, uintptr_t& handle) {
        return Announce(data, size, private_data, handle, [](Own&) { return true; });
    }

    // `on_queued(const Lock&, Buffer&)` runs under the lock for the buffer that entered the
    // input queue.
    template <typename OnQueued>
    J_Status Queue(uintptr_t handle, OnQueued on_queued) {
        Lock lock(mutex_);
        const auto found = buffers_.find(handle);
        if (found == buffers_.end()) return J_ERR_INVALID_HANDLE;
        // A buffer that is queued, being filled or waiting to be fetched is refused, so that it
        // is never delivered twice.
        if (found->second.state != BufferState::kAnnounced) return J_ERR_WRONG_STATE;
        EnterInput(lock, handle, found->second, on_queued);
        PublishQueued();
        return J_OK;
    }

    // `on_queued` as for Queue, for each buffer the flush queues. Buffers being filled stay
    // where they are.
    template <typename OnQueued>
    J_Status Flush(uint32_t operation, OnQueued on_queued) {
        Lock lock(mutex_);
        switch (operation) {
            case J_QUEUE_INPUT_TO_OUTPUT:
                for (const uintptr_t handle : input_) {
                    Buffer& buffer = buffers_[handle];
                    buffer.state = BufferState::kDelivered;
                    buffer.frame = FrameInfo{};  // delivered unfilled
                    output_.push_back(handle);
                }
                input_.clear();
                break;
            case J_QUEUE_DISCARD_OUTPUT:
                DropAll(output_);
                break;
            case J_QUEUE_ALL_TO_INPUT:
                DropAll(output_);
                [[fallthrough]];
            case J_QUEUE_UNQUEUED_TO_INPUT:
                for (const uintptr_t handle : announced_) {
                    Buffer& buffer = buffers_[handle];
                    if (buffer.state == BufferState::kAnnounced) {
                        EnterInput(lock, handle, buffer, on_queued);
                    }
                }
                break;
            case J_QUEUE_DISCARD_ALL:
                DropAll(input_);
                DropAll(output_);
                break;
            default:
                return J_ERR_INVALID_PARAMETER;
        }
        PublishQueued();
        SyncEvent();
        return J_OK;
    }

    J_Status Flush(uint32_t operation) {
        return Flush(operation, [](const Lock&, Buffer&) {});
    }

    // `in_use(const Own&)` names why the backend still uses the buffer, or is null.
    template <typename InUse>
    J_Status Revoke(uintptr_t handle, void** data, void** private_data, InUse in_use) {
        std::lock_guard lock(mutex_);
        const auto found = buffers_.find(handle);
        if (found == buffers_.end()) return J_ERR_INVALID_HANDLE;
        constexpr const char* kFunction = "J_DataStream_RevokeBuffer";
        if (acquiring_) return RefuseOutOfOrder(backend_, kFunction, texts::kStillAcquiring);
        if (found->second.state != BufferState::kAnnounced) {
            return RefuseOutOfOrder(backend_, kFunction, texts::kBufferStillQueued);
        }
        if (const char* why = in_use(std::as_const(found->second.own))) {
            return RefuseOutOfOrder(backend_, kFunction, why);
        }
        if (data != nullptr) *data = found->second.data;
        if (private_data != nullptr) *private_data = found->second.private_data;
        buffers_.erase(found);
        announced_.erase(std::find(announced_.begin(), announced_.end(), handle));
        return J_OK;
    }

    J_Status Revoke(uintptr_t handle, void** data, void** private_data) {
        return Revoke(handle, data, private_data,
                      [](const Own&) -> const char* { return nullptr; });
    }

    // On success `registration` identifies this registration for Fetch.
    J_Status RegisterEvent(uint32_t type, J_NativeEvent event, uint64_t& registration) {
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

    J_Status UnregisterEvent(uint32_t type) {
        if (type != J_EVENT_NEW_BUFFER) return J_ERR_INVALID_PARAMETER;
        std::lock_guard lock(mutex_);
        if (event_ == nullptr) return J_ERR_WRONG_STATE;
        event_ = nullptr;
        registration_ = 0;
        return J_OK;
    }

    // Hands out the oldest filled buffer, for the event condition of `registration`.
    J_Status Fetch(uint64_t registration, void* value, uint32_t* size) {
        std::lock_guard lock(mutex_);
        if (event_ == nullptr || registration != registration_) return J_ERR_WRONG_STATE;
        if (output_.empty()) return J_ERR_TIMEOUT;
        const auto handle = HandleOf<J_BufferHandle>(output_.front());
        if (J_Status s = CopyValue(handle, value, size)) return s;
        buffers_[output_.front()].state = BufferState::kAnnounced;
        output_.erase(output_.begin());
        SyncEvent();
        return J_OK;
    }

    J_Status BufferInfo(uintptr_t handle, uint32_t item, void* value, uint32_t* size) const {
        std::lock_guard lock(mutex_);
        const auto found = buffers_.find(handle);
        if (found == buffers_.end()) return J_ERR_INVALID_HANDLE;
        const Buffer& buffer = found->second;
        const FrameInfo& frame = buffer.frame;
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

    // Every stream item but the payload size, which is the camera's: the backend answers it
    // itself. `frames(const Lock&)` gives the backend's FrameCounts, under the lock.
    template <typename Frames>
    J_Status StreamInfo(uint32_t item, Frames frames, void* value, uint32_t* size) const {
        uint64_t result = 0;
        {
            Lock lock(mutex_);
            switch (item) {
                case J_STREAM_INFO_ANNOUNCED:
                    result = announced_.size();
                    break;
                case J_STREAM_INFO_DELIVERED:
                    result = delivered_;
                    break;
                case J_STREAM_INFO_STARTED:
                    result = frames(lock).started;
                    break;
                case J_STREAM_INFO_LOST:
                    result = frames(lock).lost;
                    break;
                case J_STREAM_INFO_AWAIT_FETCH:
                    result = output_.size();
                    break;
                case J_STREAM_INFO_AWAIT_FILL:
                    result = input_.size();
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

    // Checks that the stream may close (not acquiring, no buffer announced) and drops the event.
    J_Status PrepareClose() {
        std::lock_guard lock(mutex_);
        constexpr const char* kFunction = "J_DataStream_Close";
        if (acquiring_) return RefuseOutOfOrder(backend_, kFunction, texts::kStillAcquiring);
        if (!buffers_.empty()) {
            return RefuseOutOfOrder(backend_, kFunction, texts::kBuffersStillAnnounced);
        }
        event_ = nullptr;
        registration_ = 0;
        return J_OK;
    }

    // ---- The backend's side: operations under the lock the caller holds.

    Lock Hold() const { return Lock(mutex_); }

    bool acquiring(const Lock& held) const {
        Check(held);
        return acquiring_;
    }
    // Marks acquisition as running and counts deliveries from 0; J_ERR_WRONG_STATE when it
    // runs already.
    J_Status BeginAcquisition(const Lock& held) {
        Check(held);
        if (acquiring_) return J_ERR_WRONG_STATE;
        acquiring_ = true;
        delivered_ = 0;
        return J_OK;
    }
    void EndAcquisition(const Lock& held) {
        Check(held);
        acquiring_ = false;
    }

    // Buffers delivered since acquisition began.
    uint64_t delivered(const Lock& held) const {
        Check(held);
        return delivered_;
    }
    // Buffers waiting to be filled.
    std::size_t queued(const Lock& held) const {
        Check(held);
        return input_.size();
    }
    // The same, as last published, for a delivery thread that looks without the lock.
    std::size_t QueuedWithoutLock() const { return queued_.load(std::memory_order_relaxed); }

    Buffer& At(const Lock& held, uintptr_t handle) {
        Check(held);
        return buffers_.at(handle);
    }
    // The handle of the first buffer in announcement order that `matches`; 0 for none.
    template <typename Predicate>
    uintptr_t Find(const Lock& held, Predicate matches) const {
        Check(held);
        for (const uintptr_t handle : announced_) {
            if (matches(buffers_.at(handle))) return handle;
        }
        return 0;
    }
    // `each(Buffer&)` for every buffer waiting to be filled, in queueing order.
    template <typename Each>
    void ForEachQueued(const Lock& held, Each each) {
        Check(held);
        for (const uintptr_t handle : input_) each(buffers_[handle]);
    }

    // Takes the queued buffer at `position` (0: the oldest) out of the input queue to be
    // filled: until Deliver it is in no queue, and no call queues, revokes or hands it out, so
    // its memory is written without the lock.
    uintptr_t TakeQueued(const Lock& held, std::size_t position) {
        Check(held);
        const auto taken = input_.begin() + static_cast<std::ptrdiff_t>(position);
        const uintptr_t handle = *taken;
        input_.erase(taken);
        PublishQueued();
        buffers_[handle].state = BufferState::kFilling;
        return handle;
    }

    // Moves a buffer that was queued or being filled to the output queue with its frame and
    // sets the event. False, and nothing changes, when the buffer is no longer waiting to be
    // filled (a flush took it back meanwhile).
    bool Deliver(const Lock& held, uintptr_t handle, const FrameInfo& frame) {
        Check(held);
        Buffer& buffer = buffers_.at(handle);
        if (buffer.state == BufferState::kQueued) {
            input_.erase(std::find(input_.begin(), input_.end(), handle));
            PublishQueued();
        } else if (buffer.state != BufferState::kFilling) {
            return false;
        }
        buffer.frame = frame;
        buffer.state = BufferState::kDelivered;
        output_.push_back(handle);
        ++delivered_;
        SyncEvent();
        return true;
    }

private:
    // The operations of the backend's side are given the lock they run under: a lock of
    // anything else is a fault of the backend, found at once rather than as a race.
    void Check(const Lock& held) const {
        if (held.mutex() != &mutex_ || !held.owns_lock()) std::abort();
    }

    template <typename OnQueued>
    void EnterInput(const Lock& held, uintptr_t handle, Buffer& buffer, OnQueued& on_queued) {
        buffer.state = BufferState::kQueued;
        input_.push_back(handle);
        on_queued(held, buffer);
    }

    void DropAll(std::vector<uintptr_t>& queue) {
        for (const uintptr_t handle : queue) buffers_[handle].state = BufferState::kAnnounced;
        queue.clear();
    }

    void PublishQueued() { queued_.store(input_.size(), std::memory_order_relaxed); }

    void SyncEvent() {
        if (event_ == nullptr) return;
        if (output_.empty()) {
            platform::ResetNativeEvent(event_);
        } else {
            platform::SetNativeEvent(event_);
        }
    }

    const char* const backend_;
    mutable std::mutex mutex_;
    std::unordered_map<uintptr_t, Buffer> buffers_;
    std::vector<uintptr_t> announced_;  // in announcement order
    std::vector<uintptr_t> input_;      // waiting to be filled, in queueing order
    std::vector<uintptr_t> output_;     // filled, waiting to be fetched, oldest first
    std::atomic<std::size_t> queued_{0};
    bool acquiring_ = false;
    uint64_t delivered_ = 0;
    J_NativeEvent event_ = nullptr;
    uint64_t registration_ = 0;
};

}  // namespace tvn::sdk
