#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "buffers/jai_image.h"
#include "buffers/record_list.h"
#include "host/image_header.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/memory_status.h"
#include "timesource/time_source_manager.h"

// The hand-over point between the camera stream and the host. It owns every image buffer and
// keeps each in exactly one of three lists: free (empty buffers), queued (handed to the data
// stream, waiting to be filled) and filled (images ready for the host, oldest first). The
// host's grabbing thread queues free buffers, the stream thread commits filled ones and the
// host's reading thread reads the oldest image and gives it back to the free list.
//
// A buffer that the host deletes or frees while the data stream still has it announced is
// retired: it leaves the three lists but keeps its data until the stream has revoked it.
//
// Locks: each list has its own; an operation that needs several takes them in the order
// filled, free, queued, retired. Each of the two events has a lock that makes "reset the event
// and test the list" one step against "set the event", so that nothing arriving between the
// test and the wait is missed. The event locks are never held together with a list lock.
class CTripleList {
public:
    enum class ListId { kFilled, kFree, kQueued, kRetired };

    CTripleList();
    CTripleList(const CTripleList&) = delete;
    CTripleList& operator=(const CTripleList&) = delete;

    virtual ~CTripleList();
    virtual void AllocateBuffers(int32_t count) = 0;
    virtual void ReallocateBuffers() = 0;
    virtual void DeleteCurrentImage();
    virtual void FreeBuffers();
    virtual void ReleaseCurrentImage();
    virtual void ReleaseAllImages();
    // Buffers in the filled and free lists; queued buffers are not counted.
    virtual int32_t GetBufferCount();
    // Moves the oldest free buffer to the queued list; without one, waits for the grab event.
    // Null when woken with nothing free, also by a WakeGrabber that came before this call.
    virtual CJAIImage* TakeFreeBuffer(bool& waited);
    // Returns the waited flag of TakeFreeBuffer; false when nothing could be queued.
    virtual bool QueueNextBuffer() = 0;
    // Moves the first queued record, stamped, to the filled list; false when none is queued.
    virtual bool CommitFilledBuffer();
    // The oldest filled image, which becomes the current one; without one, waits for the read
    // event. Null when woken with nothing filled, also by a WakeReader that came before this call.
    virtual ImageHeader* GetNextImage(bool& waited);
    virtual void StartGrab();
    virtual void StopGrab();
    // Reads the time source configuration again; called by StartGrab once the lists are reset.
    virtual void LoadTimeSource() { time_sources_.Load(); }

    // The host's wake-ups: each ends the current wait of its thread or, when that thread is not
    // waiting, its next call, so that a wake-up is never lost: the host's stop sequence may
    // come between a thread's look at its stop flag and its call, also when that call comes
    // after StopGrab. A wake-up still kept at StartGrab was meant for an earlier grab (or none)
    // and is dropped there.
    void WakeGrabber();
    void WakeReader();
    // Resets the read event and waits for an image unless one is there or a WakeReader came
    // before; true when it waited.
    bool WaitForImage();
    void ResetReadPosition();
    // Buffer size for an image: image bytes + 8, rounded up to the allocation granularity.
    int64_t AllocationSize(int64_t image_bytes) const;
    // The largest buffer: its size fits the host's and the data stream's 32-bit sizes.
    static constexpr int64_t kMaxBufferSize = INT32_MAX;

    int32_t GetBufferTotal() const { return buffer_total_.load(); }
    int32_t GetCurrentUsage() const { return current_usage_.load(); }
    int32_t GetMaximumUsage() const { return maximum_usage_.load(); }
    std::size_t FilledCount() const { return filled_.size(); }
    std::size_t FreeCount() const { return free_.size(); }
    std::size_t QueuedCount() const { return queued_.size(); }
    std::size_t RetiredCount() const { return retired_.size(); }

    // Stamps every committed image (timesource/time_source_manager.h).
    TimeSourceManager& time_sources() { return time_sources_; }
    const TimeSourceManager& time_sources() const { return time_sources_; }

    // For the stream thread: finds the queued record whose data starts at `data` and moves it
    // to the front of the queued list, so that the next commit takes it. Null when none matches.
    CJAIImage* MoveQueuedToFront(const uint8_t* data);
    // Calls `visit` for each record of one list, in order, holding that list's lock.
    void ForEachRecord(ListId list, const std::function<void(CJAIImage&)>& visit);
    // Frees the retired buffers that the data stream no longer has (no buffer handle).
    void DropRevokedBuffers();

protected:
    using DataAllocator = std::function<std::unique_ptr<uint8_t[]>(std::size_t bytes)>;
    // A buffer of `bytes` bytes, or null when there is not enough memory.
    static std::unique_ptr<uint8_t[]> AllocateImageData(std::size_t bytes);
    // Appends `count` new buffers to the free list, holding its lock throughout. Before each,
    // `image_bytes` gives the current image size; the buffer has its AllocationSize and its
    // image bytes are zero. Throws "Not Enough memory" when a buffer cannot be allocated (those
    // made so far stay), and before allocating any when a buffer would exceed kMaxBufferSize
    // or all buffers together, those there already included, exceed `physical_memory` bytes
    // (memory that is promised but cannot be backed ends the process later, without a word).
    // Does nothing when count < 1.
    void AllocateFreeBuffers(int32_t count, const std::function<int64_t()>& image_bytes,
                             const DataAllocator& allocate = AllocateImageData,
                             uint64_t physical_memory = tvn::platform::PhysicalMemoryBytes());

private:
    explicit CTripleList(double counter_reading);
    tvn::platform::CriticalSection& LockOf(ListId list);
    RecordList& ListOf(ListId list);
    // Removes one record of `from` (whose lock the caller holds): retired while the data stream
    // has it announced, freed otherwise.
    void RetireOrFree(RecordList& from, RecordList::iterator position);
    // Set the events for a release or a commit: they wake a waiting thread, which then looks
    // at its list again, but are not wake-ups of the host.
    void SignalGrabber();
    void SignalReader();
    // Forgets the host's wake-ups that no call has seen yet. The events are left alone: a
    // thread that a wake-up already released still returns.
    void DropKeptWakes();

    RecordList filled_;
    RecordList free_;
    RecordList queued_;
    RecordList retired_;
    RecordList::iterator read_position_;
    tvn::platform::CriticalSection filled_lock_;
    tvn::platform::CriticalSection free_lock_;
    tvn::platform::CriticalSection queued_lock_;
    tvn::platform::CriticalSection retired_lock_;
    tvn::platform::CriticalSection read_event_lock_;
    tvn::platform::CriticalSection grab_event_lock_;
    tvn::platform::ManualResetEvent read_event_;
    tvn::platform::ManualResetEvent grab_event_;
    // A host's wake-up that no call has seen yet; each under its event's lock.
    bool grabber_woken_ = false;
    bool reader_woken_ = false;
    // Read by the host without a lock.
    std::atomic<int32_t> buffer_total_{0};
    std::atomic<int32_t> current_usage_{0};
    std::atomic<int32_t> maximum_usage_{0};
    int32_t allocation_granularity_ = 512;
    TimeSourceManager time_sources_;
};
