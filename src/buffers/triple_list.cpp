/*
 * Circulates image buffer records between a grabbing and a reading side: free records are queued
 * to be filled, filled ones wait for the reader, and released ones become free again. A fourth
 * list holds records taken out of use while their buffer handle is still set. The grabbing side
 * uses TakeFreeBuffer and CommitFilledBuffer; the reading side calls GetNextImage and then
 * releases or deletes the image at the shared read position. Each list has its own lock, and
 * nested locks are taken in the order filled, free, queued, with retired last. Two events, each
 * with a flag for a requested wake-up, let either side wait.
 */
#include "buffers/triple_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "buffers/buffers_texts.h"
#include "platform/clock.h"

namespace {

using tvn::platform::CriticalSectionLock;

namespace texts = tvn::buffers::texts;

// Both event names carry the same counter reading, which makes them unique to this list.
std::string EventName(const char* stem, double counter_reading) {
    char name[128];
    // A stem of ReadEvent and a reading of 12345 give "ReadEvent (12345.000000)". A longer result
    // would be cut to fit the array.
    std::snprintf(name, sizeof name, texts::kEventName, stem, counter_reading);
    return name;
}

}  // namespace

// Delegates so that the counter is read just once for both names.
CTripleList::CTripleList()
    : CTripleList(static_cast<double>(tvn::platform::PerformanceCounter())) {}

// The end of the filled list stands for "no current image". Since end() is called here, filled_
// has to be constructed before read_position_.
CTripleList::CTripleList(double counter_reading)
    : read_position_(filled_.end()),
      read_event_(EventName(texts::kReadEventStem, counter_reading), false),
      grab_event_(EventName(texts::kGrabEventStem, counter_reading), false) {}

// Members release the rest: buffers (also any left queued, which only happens when the card
// is destroyed without stopping), events and the time sources.
CTripleList::~CTripleList() = default;

void CTripleList::DeleteCurrentImage() {
    CriticalSectionLock filled_lock(filled_lock_);
    if (read_position_ == filled_.end()) return;
    // The position moves on before the record leaves the list. Afterwards the iterator would be
    // invalid or would lead through the retired list.
    const auto deleted = read_position_++;
    RetireOrFree(filled_, deleted);
}

// Empties the filled and free lists but leaves queued records alone. ResetReadPosition enters the
// filled lock again while it is held here, so the lock must allow its owner to re-enter.
void CTripleList::FreeBuffers() {
    {
        CriticalSectionLock filled_lock(filled_lock_);
        while (!filled_.empty()) RetireOrFree(filled_, filled_.begin());
        // The read position pointed into the list just emptied.
        ResetReadPosition();
    }
    {
        CriticalSectionLock free_lock(free_lock_);
        while (!free_.empty()) RetireOrFree(free_, free_.begin());
    }
}

// A set handle means the buffer is still announced to the data stream, so its memory must outlive
// this call and the record is parked in the retired list. Without a handle it is freed at once.
// The caller holds the lock of `from`.
void CTripleList::RetireOrFree(RecordList& from, RecordList::iterator position) {
    if ((*position)->buffer_handle() != nullptr) {
        CriticalSectionLock retired_lock(retired_lock_);
        retired_.splice_back(from, position);
        return;
    }
    (*position)->FreeData();
    from.erase(position);
}

// Frees the retired records whose handle has been cleared since. The others stay for a later call.
void CTripleList::DropRevokedBuffers() {
    CriticalSectionLock retired_lock(retired_lock_);
    for (auto position = retired_.begin(); position != retired_.end();) {
        if ((*position)->buffer_handle() != nullptr) {
            ++position;
            continue;
        }
        (*position)->FreeData();
        position = retired_.erase(position);
    }
}

void CTripleList::ReleaseCurrentImage() {
    {
        // Both locks at once, so that the record is never in no list.
        CriticalSectionLock filled_lock(filled_lock_);
        if (read_position_ == filled_.end()) return;
        const auto released = read_position_++;
        CriticalSectionLock free_lock(free_lock_);
        free_.splice_back(filled_, released);
    }
    // Signalled after the locks are released, so a woken grabber does not run straight into them.
    SignalGrabber();
}

void CTripleList::ReleaseAllImages() {
    {
        CriticalSectionLock filled_lock(filled_lock_);
        CriticalSectionLock free_lock(free_lock_);
        free_.splice_all_back(filled_);
        // The old position would still be a valid iterator after the move, but into the free list.
        read_position_ = filled_.end();
    }
    SignalGrabber();
}

// Queued and retired records are not counted. Both locks are held so that a record being released
// is counted exactly once.
int32_t CTripleList::GetBufferCount() {
    CriticalSectionLock filled_lock(filled_lock_);
    CriticalSectionLock free_lock(free_lock_);
    return static_cast<int32_t>(filled_.size() + free_.size());
}

// Moves the first free record to the queued list and returns it, waiting once if there is none. It
// returns nullptr after a requested wake-up or if the free list is still empty, so the caller must
// be ready for null. `waited` tells whether the call blocked.
CJAIImage* CTripleList::TakeFreeBuffer(bool& waited) {
    waited = false;
    bool must_wait = false;
    {
        CriticalSectionLock event_lock(grab_event_lock_);
        // A wake-up requested before this call ends it at once, even if free records exist.
        if (std::exchange(grabber_woken_, false)) return nullptr;
        // The reset must come before the check. A record released before the check is seen by it,
        // and one released later sets the event again, so no release is missed.
        grab_event_.Reset();
        must_wait = free_.empty();
    }
    if (must_wait) {
        // Waits without the event lock, because the signalling side needs that lock to set the
        // event.
        grab_event_.Wait();
        waited = true;
        // The wake-up that ended this wait, if it was one, is seen.
        CriticalSectionLock event_lock(grab_event_lock_);
        grabber_woken_ = false;
    }
    if (free_.empty()) return nullptr;

    CriticalSectionLock free_lock(free_lock_);
    // Checked again under the lock, since another thread may have emptied the list after the first
    // look.
    if (free_.empty()) return nullptr;
    CriticalSectionLock queued_lock(queued_lock_);
    CJAIImage* record = free_.front();
    record->ResetQueueing();
    queued_.splice_back(free_, free_.begin());
    return record;
}

// Moves the first queued record to the filled list; MoveQueuedToFront can put a particular buffer
// there beforehand. Returns false only when nothing is queued, which ends the draining loops.
bool CTripleList::CommitFilledBuffer() {
    bool committed = false;
    {
        CriticalSectionLock filled_lock(filled_lock_);
        {
            CriticalSectionLock queued_lock(queued_lock_);
            if (!queued_.empty()) {
                CJAIImage* record = queued_.front();
                // A record without data is only moved on, so that every record stays in one
                // list and the draining loops of StartGrab and StopGrab end.
                if (record->data() != nullptr) {
                    time_sources_.Stamp(*record->GetHeader(), record->data());
                }
                filled_.splice_back(queued_, queued_.begin());
                committed = true;
            }
        }
        const auto usage = static_cast<int32_t>(filled_.size());
        current_usage_ = usage;
        // With three images still in the filled list, a fourth commit gives a usage of 4. The
        // maximum keeps the highest such figure until StartGrab clears it.
        if (usage > maximum_usage_) maximum_usage_ = usage;
    }
    // The reader is signalled even when nothing was committed, so its wait can end without an
    // image.
    SignalReader();
    return committed;
}

// Returns the oldest filled image and leaves it in the list. Until it is released or deleted,
// another call returns the same one.
ImageHeader* CTripleList::GetNextImage(bool& waited) {
    waited = WaitForImage();
    if (filled_.empty()) return nullptr;
    CriticalSectionLock filled_lock(filled_lock_);
    if (filled_.empty()) return nullptr;
    read_position_ = filled_.begin();
    return (*read_position_)->GetHeader();
}

// Gathers every filled and queued record in the free list for a new run. Queued ones pass through
// the filled list on the way, so the drain must come before the move.
void CTripleList::StartGrab() {
    DropKeptWakes();
    time_sources_.ClearEvents();
    {
        CriticalSectionLock filled_lock(filled_lock_);
        CriticalSectionLock free_lock(free_lock_);
        CriticalSectionLock queued_lock(queued_lock_);
        buffer_total_ = static_cast<int32_t>(filled_.size() + free_.size() + queued_.size());
    }
    while (CommitFilledBuffer()) {
    }
    {
        // The host's reading thread may still be releasing an image of the last run.
        CriticalSectionLock filled_lock(filled_lock_);
        CriticalSectionLock free_lock(free_lock_);
        free_.splice_all_back(filled_);
        read_position_ = filled_.end();
    }
    LoadTimeSource();
    // Cleared last because the drain above also counts as usage: five leftover queued records
    // would otherwise start the run with a maximum of at least 5.
    maximum_usage_ = 0;
}

// The drained records stay in the filled list, where the reader can still fetch them, until they
// are released or the next StartGrab frees them.
void CTripleList::StopGrab() {
    time_sources_.Uninitialize();
    // Buffers queued but never filled end in the filled list, stamped with the stop time.
    while (CommitFilledBuffer()) {
    }
}

// The flag keeps the request when the grabber is not waiting yet: TakeFreeBuffer resets the event,
// but it looks at the flag first. SignalGrabber sets no flag, so a plain release is not taken for
// a wake-up.
void CTripleList::WakeGrabber() {
    CriticalSectionLock event_lock(grab_event_lock_);
    grabber_woken_ = true;
    grab_event_.Set();
}

void CTripleList::WakeReader() {
    CriticalSectionLock event_lock(read_event_lock_);
    reader_woken_ = true;
    read_event_.Set();
}

// Clears just the flags. An event left set is reset by the next call that might wait on it.
void CTripleList::DropKeptWakes() {
    {
        CriticalSectionLock event_lock(grab_event_lock_);
        grabber_woken_ = false;
    }
    CriticalSectionLock event_lock(read_event_lock_);
    reader_woken_ = false;
}

void CTripleList::SignalGrabber() {
    CriticalSectionLock event_lock(grab_event_lock_);
    grab_event_.Set();
}

void CTripleList::SignalReader() {
    CriticalSectionLock event_lock(read_event_lock_);
    read_event_.Set();
}

// Returns true only if it blocked. After a kept wake-up it returns false, and GetNextImage still
// delivers an image if one is there.
bool CTripleList::WaitForImage() {
    {
        CriticalSectionLock event_lock(read_event_lock_);
        if (std::exchange(reader_woken_, false)) return false;
        read_event_.Reset();
        if (!filled_.empty()) return false;
    }
    read_event_.Wait();
    // The wake-up that ended this wait, if it was one, is seen.
    CriticalSectionLock event_lock(read_event_lock_);
    reader_woken_ = false;
    return true;
}

void CTripleList::ResetReadPosition() {
    CriticalSectionLock filled_lock(filled_lock_);
    read_position_ = filled_.end();
}

// Adds 8 bytes and rounds up to the granularity, which must not be 0. With a granularity of 4096,
// 4088 image bytes need exactly 4096, while 4089 need 8192.
int64_t CTripleList::AllocationSize(int64_t image_bytes) const {
    const int64_t bytes = image_bytes + 8;
    const int64_t granularity = allocation_granularity_;
    return bytes % granularity == 0 ? bytes : (bytes / granularity + 1) * granularity;
}

CJAIImage* CTripleList::MoveQueuedToFront(const uint8_t* data) {
    // Records whose data was freed hold a null pointer, so a null argument could match one of
    // them.
    if (data == nullptr) return nullptr;
    CriticalSectionLock queued_lock(queued_lock_);
    for (auto position = queued_.begin(); position != queued_.end(); ++position) {
        if ((*position)->data() != data) continue;
        CJAIImage* record = position->get();
        queued_.move_to_front(position);
        return record;
    }
    return nullptr;
}

// The visitor runs under the list's lock. It must not move or remove records of this list, nor
// take a lock that comes earlier in the order.
void CTripleList::ForEachRecord(ListId list, const std::function<void(CJAIImage&)>& visit) {
    CriticalSectionLock lock(LockOf(list));
    for (auto& record : ListOf(list)) visit(*record);
}

// Must pair each list with the same id as ListOf, or ForEachRecord would walk a list under the
// wrong lock.
tvn::platform::CriticalSection& CTripleList::LockOf(ListId list) {
    switch (list) {
        case ListId::kFilled:
            return filled_lock_;
        case ListId::kFree:
            return free_lock_;
        case ListId::kQueued:
            return queued_lock_;
        case ListId::kRetired:
            break;
    }
    return retired_lock_;
}

RecordList& CTripleList::ListOf(ListId list) {
    switch (list) {
        case ListId::kFilled:
            return filled_;
        case ListId::kFree:
            return free_;
        case ListId::kQueued:
            return queued_;
        case ListId::kRetired:
            break;
    }
    return retired_;
}

// Leaves the bytes uninitialised and reports lack of memory as nullptr, the form
// AllocateFreeBuffers expects from its allocator.
std::unique_ptr<uint8_t[]> CTripleList::AllocateImageData(std::size_t bytes) {
    try {
        return std::make_unique_for_overwrite<uint8_t[]>(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Failure is thrown as a character pointer, not as a standard exception. Buffers added before a
// failure stay in the free list.
void CTripleList::AllocateFreeBuffers(int32_t count, const std::function<int64_t()>& image_bytes,
                                      const DataAllocator& allocate, uint64_t physical_memory) {
    if (count < 1) return;
    {
        // Every buffer is counted at the current size. The product stays far below 2^64: each
        // buffer is below 2^31 bytes and there are fewer than 2^33 of them.
        const int64_t size = AllocationSize(std::max<int64_t>(image_bytes(), 0));
        // Queued and retired buffers still occupy memory and count too: 10 held and 5 new ones of
        // 2097152 bytes need 31457280 bytes. This must run before the free lock is taken, because
        // GetBufferCount takes the filled lock first.
        const auto held = static_cast<uint64_t>(GetBufferCount() + QueuedCount() + RetiredCount());
        if (size > kMaxBufferSize ||
            (held + static_cast<uint64_t>(count)) * static_cast<uint64_t>(size) > physical_memory) {
            throw texts::kNotEnoughMemory;
        }
    }
    CriticalSectionLock free_lock(free_lock_);
    for (int32_t i = 0; i < count; ++i) {
        // The size is asked for again for each buffer, so the limit is tested again below. A
        // negative size counts as 0.
        const int64_t bytes = std::max<int64_t>(image_bytes(), 0);
        const int64_t size = AllocationSize(bytes);
        std::unique_ptr<uint8_t[]> data =
            size <= kMaxBufferSize ? allocate(static_cast<std::size_t>(size)) : nullptr;
        if (!data) throw texts::kNotEnoughMemory;
        // Clears the image bytes only, not the added 8 bytes or the rounding.
        std::memset(data.get(), 0, static_cast<std::size_t>(bytes));
        try {
            free_.push_back(std::make_unique<CJAIImage>(std::move(data)));
        } catch (const std::bad_alloc&) {
            throw texts::kNotEnoughMemory;
        }
    }
}
