#include "sdk/sim/stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/event.h"
#include "platform/spin_wait.h"
#include "sdk/common/handle_table.h"
#include "sdk/common/value_out.h"
#include "sdk/sim/camera_state.h"
#include "sdk/sim/delivery.h"
#include "sdk/sim/sim_control.h"

namespace tvn::sim {

using sdk::CopyValue;
using sdk::HandleOf;
using sdk::NextHandleId;
namespace {

J_Status OrderViolation(const char* function, const char* fault) {
    platform::DebugOutput(std::string("TvnSim: ") + function + " refused: " + fault);
    return J_ERR_WRONG_STATE;
}

}  // namespace

Stream::Stream(std::shared_ptr<CameraState> camera, Delivery& delivery)
    : camera_(std::move(camera)), delivery_(delivery) {}

Stream::~Stream() {
    // A stream closed through the contract has no thread. One still acquiring is destroyed only
    // when the process ends, when the system may already have ended its thread, perhaps while
    // it held the stream's lock: so no lock is taken here, and the thread, which looks at the
    // flag at least every kRecheck, ends by itself.
    abandoned_ = true;
    wake_.notify_all();
    thread_.reset();  // waits for the acquisition thread
}

J_Status Stream::Announce(void* data, uint32_t size, void* private_data, uintptr_t& handle) {
    if (data == nullptr || size == 0) return J_ERR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    if (acquiring_) {
        return OrderViolation("J_DataStream_AnnounceBuffer",
                              "buffers are announced before "
                              "acquisition starts");
    }
    const bool known = std::any_of(buffers_.begin(), buffers_.end(),
                                   [&](const auto& entry) { return entry.second.data == data; });
    if (known) return J_ERR_INVALID_PARAMETER;
    handle = NextHandleId();
    Buffer buffer;
    buffer.data = static_cast<uint8_t*>(data);
    buffer.size = size;
    buffer.private_data = private_data;
    buffers_.emplace(handle, buffer);
    announced_.push_back(handle);
    // Each buffer is in at most one queue: with this capacity queueing never allocates.
    input_.reserve(announced_.size());
    output_.reserve(announced_.size());
    return J_OK;
}

J_Status Stream::Queue(uintptr_t handle) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        const auto found = buffers_.find(handle);
        if (found == buffers_.end()) return J_ERR_INVALID_HANDLE;
        // A buffer that is queued, being filled or waiting to be fetched is refused, so that it
        // is never delivered twice.
        if (found->second.state != State::kAnnounced) return J_ERR_WRONG_STATE;
        found->second.state = State::kQueued;
        input_.push_back(handle);
        InputChanged();
        wake = NeedsBuffers();
    }
    if (wake) wake_.notify_all();
    return J_OK;
}

bool Stream::NeedsBuffers() const {
    // Only a thread that waits for buffers needs the signal; a busy one finds them itself.
    return waiting_for_buffers_ && !input_.empty();
}

void Stream::MoveAll(std::vector<uintptr_t>& from, std::vector<uintptr_t>& to, State state) {
    for (const uintptr_t handle : from) {
        buffers_[handle].state = state;
        to.push_back(handle);
    }
    from.clear();
}

J_Status Stream::Flush(uint32_t operation) {
    {
        std::lock_guard lock(mutex_);
        std::vector<uintptr_t> discarded;
        switch (operation) {
            case J_QUEUE_INPUT_TO_OUTPUT:
                for (const uintptr_t handle : input_) buffers_[handle].filled = 0;
                MoveAll(input_, output_, State::kDelivered);
                break;
            case J_QUEUE_DISCARD_OUTPUT:
                MoveAll(output_, discarded, State::kAnnounced);
                break;
            case J_QUEUE_ALL_TO_INPUT:
                MoveAll(output_, discarded, State::kAnnounced);
                [[fallthrough]];
            case J_QUEUE_UNQUEUED_TO_INPUT:
                for (const uintptr_t handle : announced_) {
                    Buffer& buffer = buffers_[handle];
                    if (buffer.state == State::kAnnounced) {
                        buffer.state = State::kQueued;
                        input_.push_back(handle);
                    }
                }
                break;
            case J_QUEUE_DISCARD_ALL:
                MoveAll(input_, discarded, State::kAnnounced);
                MoveAll(output_, discarded, State::kAnnounced);
                break;
            default:
                return J_ERR_INVALID_PARAMETER;
        }
        InputChanged();
        SyncEvent();
        ++wake_ups_;
    }
    wake_.notify_all();
    return J_OK;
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
    if (data != nullptr) *data = found->second.data;
    if (private_data != nullptr) *private_data = found->second.private_data;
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
    const FrameFormat format = camera_->CurrentFrameFormat();
    std::lock_guard control(control_);
    {
        std::lock_guard lock(mutex_);
        if (acquiring_) return J_ERR_WRONG_STATE;
        acquiring_ = true;
        stopping_ = false;
        format_ = format;
        if (delivery_.paced_rate.load() > 0.0) format_.frame_rate = delivery_.paced_rate.load();
        image_limit_ = image_count;
        produced_ = 0;
        delivered_ = 0;
        lost_ = 0;
        start_counter_ = platform::PerformanceCounter();
    }
    thread_ = platform::Thread::Create([this] { Run(); });
    if (!thread_) {
        std::lock_guard lock(mutex_);
        acquiring_ = false;
        return J_ERR_ERROR;
    }
    return J_OK;
}

J_Status Stream::Stop(uint32_t flags) {
    if (flags != J_ACQ_STOP_DEFAULT && flags != J_ACQ_STOP_KILL) return J_ERR_INVALID_PARAMETER;
    std::lock_guard control(control_);
    {
        std::lock_guard lock(mutex_);
        if (!acquiring_) return J_ERR_WRONG_STATE;
        stopping_ = true;
        ++wake_ups_;
    }
    wake_.notify_all();
    // The frame being filled is completed and delivered before the thread ends.
    thread_.reset();
    std::lock_guard lock(mutex_);
    acquiring_ = false;
    stopping_ = false;
    return J_OK;
}

J_Status Stream::BufferInfo(uintptr_t handle, uint32_t item, void* value, uint32_t* size) const {
    std::lock_guard lock(mutex_);
    const auto found = buffers_.find(handle);
    if (found == buffers_.end()) return J_ERR_INVALID_HANDLE;
    const Buffer& buffer = found->second;
    switch (item) {
        case J_BUFFER_INFO_BASE:
            return CopyValue(static_cast<void*>(buffer.data), value, size);
        case J_BUFFER_INFO_SIZE:
            return CopyValue(buffer.size, value, size);
        case J_BUFFER_INFO_PRIVATE:
            return CopyValue(buffer.private_data, value, size);
        case J_BUFFER_INFO_TIMESTAMP:
            return CopyValue(buffer.timestamp_us, value, size);
        case J_BUFFER_INFO_FRAME_ID:
            return CopyValue(buffer.frame_id, value, size);
        case J_BUFFER_INFO_WIDTH:
            return CopyValue(buffer.format.width, value, size);
        case J_BUFFER_INFO_HEIGHT:
            return CopyValue(buffer.format.height, value, size);
        case J_BUFFER_INFO_FILLED_SIZE:
            return CopyValue(buffer.filled, value, size);
        case J_BUFFER_INFO_PIXEL_FORMAT:
            return CopyValue(buffer.format.pixel_format, value, size);
        case J_BUFFER_INFO_OFFSET_X:
            return CopyValue(buffer.format.offset_x, value, size);
        case J_BUFFER_INFO_OFFSET_Y:
            return CopyValue(buffer.format.offset_y, value, size);
        default:
            return J_ERR_INVALID_PARAMETER;
    }
}

J_Status Stream::StreamInfo(uint32_t item, void* value, uint32_t* size) const {
    // Asked first: the camera's lock is never taken under the stream's.
    uint64_t result = item == J_STREAM_INFO_PAYLOAD_SIZE ? camera_->PayloadSize() : 0;
    {
        std::lock_guard lock(mutex_);
        switch (item) {
            case J_STREAM_INFO_ANNOUNCED:
                result = announced_.size();
                break;
            case J_STREAM_INFO_DELIVERED:
                result = delivered_;
                break;
            case J_STREAM_INFO_STARTED:
                result = produced_;
                break;
            case J_STREAM_INFO_LOST:
                result = lost_;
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
            case J_STREAM_INFO_PAYLOAD_SIZE:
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
    const auto handle = HandleOf<J_BufferHandle>(output_.front());
    const J_Status status = CopyValue(handle, value, size);
    if (status != J_OK) return status;
    buffers_[output_.front()].state = State::kAnnounced;
    output_.erase(output_.begin());
    SyncEvent();
    return J_OK;
}

J_Status Stream::PrepareClose() {
    std::lock_guard lock(mutex_);
    if (acquiring_) return OrderViolation("J_DataStream_Close", "acquisition is still running");
    if (!buffers_.empty()) {
        return OrderViolation("J_DataStream_Close",
                              "buffers are still announced; revoke them "
                              "first");
    }
    event_ = nullptr;
    registration_ = 0;
    return J_OK;
}

void Stream::Wake() {
    // Counted under the lock: this orders the change before the thread's next look at it, and
    // a thread that was looking for buffers without the lock learns that it was woken.
    {
        std::lock_guard lock(mutex_);
        ++wake_ups_;
    }
    wake_.notify_all();
}

bool Stream::ReadyToProduce() const {
    if (image_limit_ != 0 && produced_ >= image_limit_) return false;
    if (!camera_->sending()) return false;
    return !delivery_.paused.load() || delivery_.step_credits.load() != 0;
}

bool Stream::AwaitQueueingBriefly(std::unique_lock<std::mutex>& lock) {
    const uint64_t wake_ups = wake_ups_;
    lock.unlock();
    platform::SpinUntil([this] { return input_length_.load(std::memory_order_relaxed) != 0; },
                        kQueueingSpin);
    lock.lock();
    return !input_.empty() || wake_ups_ != wake_ups;
}

void Stream::Deliver(std::unique_lock<std::mutex>& lock, uintptr_t handle) {
    Buffer& buffer = buffers_[handle];
    buffer.state = State::kFilling;
    const uint64_t counter = ++produced_;
    uint8_t* const data = buffer.data;
    const uint32_t size = buffer.size;
    const bool minimal = delivery_.minimal_fill.load();
    // The buffer belongs to this thread while it is being filled: no call may queue, revoke or
    // hand it out, so the image is written without the lock.
    lock.unlock();
    const uint32_t filled = WriteFrame(data, size, format_, counter, minimal);
    const int64_t completed = platform::PerformanceCounter();
    if (minimal && size >= kCompletedAtOffset + sizeof completed) {
        std::memcpy(data + kCompletedAtOffset, &completed, sizeof completed);
    }
    const int64_t ticks = completed - start_counter_;
    lock.lock();
    buffer.frame_id = counter;
    buffer.filled = filled;
    buffer.format = format_;
    buffer.timestamp_us = static_cast<uint64_t>(
        static_cast<double>(ticks) * 1e6 / static_cast<double>(platform::PerformanceFrequency()));
    buffer.state = State::kDelivered;
    output_.push_back(handle);
    ++delivered_;
    SyncEvent();
}

void Stream::Run() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / format_.frame_rate));
    std::unique_lock lock(mutex_);
    Clock::time_point next_frame{};
    bool resync = true;
    bool camera_was_sending = false;
    while (!stopping_ && !abandoned_) {
        if (!ReadyToProduce()) {
            camera_was_sending = camera_was_sending && camera_->sending();
            wake_.wait_for(lock, kRecheck);
            resync = true;
            continue;
        }
        if (delivery_.free_run.load()) {
            if (input_.empty()) {
                if (!AwaitQueueingBriefly(lock)) {
                    waiting_for_buffers_ = true;
                    wake_.wait_for(lock, kRecheck);
                    waiting_for_buffers_ = false;
                }
                continue;
            }
        } else {
            const auto now = Clock::now();
            if (resync) {
                // A camera sends its first frame one period after it is told to start, which
                // gives the host that period to queue its buffers.
                next_frame = camera_was_sending ? now : now + period;
                camera_was_sending = true;
                resync = false;
            }
            if (now < next_frame) {
                // A timed wait ends tens of microseconds late: a short period is kept by
                // spinning for the last stretch of each wait.
                if (period < kSpinnedPeriod && next_frame - now <= period) {
                    lock.unlock();
                    platform::SpinUntil([&] { return Clock::now() >= next_frame; },
                                        next_frame - now);
                    lock.lock();
                } else {
                    wake_.wait_until(lock, next_frame);
                }
                continue;
            }
            // A thread that fell behind does not catch up with a burst of frames.
            next_frame = std::max(next_frame + period, now);
        }
        if (delivery_.paused.load() && !delivery_.TakeCredit()) continue;
        const bool lost_on_the_way =
            format_.lose_every != 0 && (produced_ + 1) % format_.lose_every == 0;
        if (input_.empty() || lost_on_the_way) {
            ++produced_;
            ++lost_;
            continue;
        }
        auto next = input_.begin();
        if (input_.size() >= 2 && delivery_.swap_pending.exchange(false)) ++next;
        const uintptr_t handle = *next;
        input_.erase(next);
        InputChanged();
        Deliver(lock, handle);
    }
    delivery_.AddAcquisitionCpu(platform::ThreadCpuSeconds());
}

}  // namespace tvn::sim
