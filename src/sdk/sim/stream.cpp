#include "sdk/sim/stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/clock.h"
#include "platform/spin_wait.h"
#include "sdk/common/value_out.h"
#include "sdk/sim/camera_state.h"
#include "sdk/sim/delivery.h"
#include "sdk/sim/sim_control.h"

namespace tvn::sim {

using sdk::CopyValue;

Stream::Stream(std::shared_ptr<CameraState> camera, Delivery& delivery)
    : Queues("TvnSim"), camera_(std::move(camera)), delivery_(delivery) {}

Stream::~Stream() {
    // A stream closed through the contract has no thread. One still acquiring is destroyed only
    // when the process ends, when the system may already have ended its thread, perhaps while
    // it held the stream's lock: so no lock is taken here, and the thread, which looks at the
    // flag at least every kRecheck, ends by itself.
    abandoned_ = true;
    wake_.notify_all();
    thread_.reset();  // waits for the acquisition thread
}

J_Status Stream::Queue(uintptr_t handle) {
    bool wake = false;
    // Only a thread that waits for buffers needs the signal; a busy one finds them itself.
    const J_Status status =
        Queues::Queue(handle, [&](const Lock&, Queues::Buffer&) { wake = waiting_for_buffers_; });
    if (wake) wake_.notify_all();
    return status;
}

J_Status Stream::Flush(uint32_t operation) {
    const J_Status status = Queues::Flush(operation);
    if (status == J_OK) Wake();
    return status;
}

J_Status Stream::Start(uint32_t flags, uint64_t image_count) {
    if (flags != J_ACQ_START_DEFAULT && flags != J_ACQ_START_NEXT_FRAME) {
        return J_ERR_INVALID_PARAMETER;
    }
    const FrameFormat format = camera_->CurrentFrameFormat();
    std::lock_guard control(control_);
    {
        const Lock lock = Hold();
        if (J_Status s = BeginAcquisition(lock)) return s;
        stopping_ = false;
        format_ = format;
        if (delivery_.paced_rate.load() > 0.0) format_.frame_rate = delivery_.paced_rate.load();
        image_limit_ = image_count;
        produced_ = 0;
        lost_ = 0;
        start_counter_ = platform::PerformanceCounter();
    }
    thread_ = platform::Thread::Create([this] { Run(); });
    if (!thread_) {
        EndAcquisition(Hold());
        return J_ERR_ERROR;
    }
    return J_OK;
}

J_Status Stream::Stop(uint32_t flags) {
    if (flags != J_ACQ_STOP_DEFAULT && flags != J_ACQ_STOP_KILL) return J_ERR_INVALID_PARAMETER;
    std::lock_guard control(control_);
    {
        const Lock lock = Hold();
        if (!acquiring(lock)) return J_ERR_WRONG_STATE;
        stopping_ = true;
        ++wake_ups_;
    }
    wake_.notify_all();
    // The frame being filled is completed and delivered before the thread ends.
    thread_.reset();
    const Lock lock = Hold();
    EndAcquisition(lock);
    stopping_ = false;
    return J_OK;
}

J_Status Stream::StreamInfo(uint32_t item, void* value, uint32_t* size) const {
    // Not under the stream's lock: the camera's lock is never taken under it.
    if (item == J_STREAM_INFO_PAYLOAD_SIZE) {
        return CopyValue(static_cast<uint64_t>(camera_->PayloadSize()), value, size);
    }
    return Queues::StreamInfo(
        item,
        [this](const Lock&) {
            return sdk::FrameCounts{produced_, lost_};
        },
        value, size);
}

void Stream::Wake() {
    // Counted under the lock: this orders the change before the thread's next look at it, and
    // a thread that was looking for buffers without the lock learns that it was woken.
    {
        const Lock lock = Hold();
        ++wake_ups_;
    }
    wake_.notify_all();
}

bool Stream::ReadyToProduce() const {
    // A limit of 0 means no end. Lost frames count too: with a limit of 5 and 2 lost, 3 are
    // delivered. The thread then idles, and the stream counts as acquiring until Stop.
    if (image_limit_ != 0 && produced_ >= image_limit_) return false;
    if (!camera_->sending()) return false;
    // The credits are only looked at here; Run takes one when a frame is really due.
    return !delivery_.paused.load() || delivery_.step_credits.load() != 0;
}

bool Stream::AwaitQueueingBriefly(Lock& lock) {
    const uint64_t wake_ups = wake_ups_;
    lock.unlock();
    platform::SpinUntil([this] { return QueuedWithoutLock() != 0; }, kQueueingSpin);
    lock.lock();
    return queued(lock) != 0 || wake_ups_ != wake_ups;
}

void Stream::Fill(Lock& lock, uintptr_t handle) {
    const Queues::Buffer& buffer = At(lock, handle);
    const uint64_t counter = ++produced_;
    uint8_t* const data = buffer.data;
    const uint32_t size = buffer.size;
    const bool minimal = delivery_.minimal_fill.load();
    // The buffer is being filled: it is this thread's, and the image is written without the lock.
    lock.unlock();
    const uint32_t filled = WriteFrame(data, size, format_, counter, minimal);
    const int64_t completed = platform::PerformanceCounter();
    if (minimal && size >= kCompletedAtOffset + sizeof completed) {
        std::memcpy(data + kCompletedAtOffset, &completed, sizeof completed);
    }
    const int64_t ticks = completed - start_counter_;
    lock.lock();
    sdk::FrameInfo frame;
    frame.timestamp_us = static_cast<uint64_t>(
        static_cast<double>(ticks) * 1e6 / static_cast<double>(platform::PerformanceFrequency()));
    frame.frame_id = counter;
    frame.width = format_.width;
    frame.height = format_.height;
    frame.filled = filled;
    frame.pixel_format = format_.pixel_format;
    frame.offset_x = format_.offset_x;
    frame.offset_y = format_.offset_y;
    Deliver(lock, handle, frame);
}

void Stream::Run() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / format_.frame_rate));
    Lock lock = Hold();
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
            if (queued(lock) == 0) {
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
        const std::size_t waiting = queued(lock);
        if (waiting == 0 || lost_on_the_way) {
            ++produced_;
            ++lost_;
            continue;
        }
        const bool swap = waiting >= 2 && delivery_.swap_pending.exchange(false);
        Fill(lock, TakeQueued(lock, swap ? 1 : 0));
    }
    delivery_.AddAcquisitionCpu(platform::ThreadCpuSeconds());
}

}  // namespace tvn::sim
