#include <algorithm>
#include <array>
#include <cstdint>

#include "camera/camera_texts.h"
#include "camera/jai_card.h"
#include "camera/sdk_release.h"
#include "platform/critical_section.h"
#include "platform/debug_log.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "settings/pixel_format_table.h"

using tvn::camera::Succeeded;
using tvn::platform::LogPlainFormatted;
using tvn::platform::LogPrefixed;
using tvn::platform::ManualResetEvent;
using tvn::settings::IsPlanarRgb;
using tvn::settings::PlanarRgbPlaneBytes;

namespace texts = tvn::camera::texts;

namespace {

constexpr uint32_t kStreamThreadGraceMs = 1000;
// How long StartGrab waits for the stream thread to start the stream's acquisition.
constexpr uint32_t kStreamStartWaitMs = 5000;
constexpr size_t kMessageSize = 512;
constexpr size_t kErrorMessageSize = 256;
// Deleted and freed buffers too: they stay announced until revoked.
constexpr std::array kAllLists{CTripleList::ListId::kFilled, CTripleList::ListId::kFree,
                               CTripleList::ListId::kQueued, CTripleList::ListId::kRetired};

// A node handle of its own: the card's belongs to the host's user-interface thread.
void RunNodeCommand(J_CameraHandle camera, const char* name) {
    J_NodeHandle node = nullptr;
    J_Camera_GetNodeByName(camera, name, &node);
    J_Node_ExecuteCommand(node);
}

uint32_t BufferInfo32(J_StreamHandle stream, J_BufferHandle buffer, uint32_t item) {
    uint32_t value = 0;
    uint32_t size = sizeof value;
    if (J_DataStream_GetBufferInfo(stream, buffer, item, &value, &size) != J_OK) return 0;
    return value;
}

// Points the second and third plane of a planar RGB image at the green and blue planes that
// follow the red one, as the image the camera delivered lays them out. They stay null for any
// other format and when the three planes would not fit the buffer.
void SetColourPlanes(ImageHeader& header, J_StreamHandle stream, J_BufferHandle buffer,
                     uint32_t pixel_format) {
    header.plane2 = nullptr;
    header.plane3 = nullptr;
    if (!IsPlanarRgb(pixel_format)) return;
    const uint64_t plane =
        PlanarRgbPlaneBytes(pixel_format, BufferInfo32(stream, buffer, J_BUFFER_INFO_WIDTH),
                            BufferInfo32(stream, buffer, J_BUFFER_INFO_HEIGHT));
    if (plane == 0 || 3 * plane > BufferInfo32(stream, buffer, J_BUFFER_INFO_SIZE)) return;
    header.plane2 = header.data + plane;
    header.plane3 = header.data + 2 * plane;
}

}  // namespace

void CJAICard::StartGrab() {
    const tvn::platform::CriticalSectionLock lock(acquisition_lock_);
    // Buffers are remade only here, before the stream is given them.
    if (reallocation_pending_) RemakeBuffers();
    acquiring_ = true;
    CTripleList::StartGrab();
    const bool streaming =
        CreateStream(0, static_cast<uint32_t>(std::min(AllocationSize(geometry_.GetImageBytes()),
                                                       int64_t{kMaxBufferSize})));
    // A camera reads where to send its images when its acquisition starts, and the stream
    // tells it only when the stream thread starts the stream's acquisition: the camera is
    // started after that, or, should the thread not get there in time, without waiting longer.
    if (streaming) stream_started_->Wait(kStreamStartWaitMs);
    // The camera is started even without a stream: no image arrives then.
    RunNodeCommand(session_.handle(), "AcquisitionStart");
}

void CJAICard::StopGrab() {
    const tvn::platform::CriticalSectionLock lock(acquisition_lock_);
    RunNodeCommand(session_.handle(), "AcquisitionStop");
    TerminateStream();
    CTripleList::StopGrab();
    acquiring_ = false;
}

bool CJAICard::CreateStream(uint32_t stream_index, uint32_t buffer_size) {
    LogPrefixed(texts::kCreateStream);
    if (stream_thread_) return false;
    // A stream whose closing the SDK refused is still open: it is used again.
    if (data_stream_handle_ == nullptr) {
        LogPrefixed(texts::kCreateDataStream);
        const J_Status created =
            J_Camera_CreateDataStream(session_.handle(), stream_index, &data_stream_handle_);
        if (created != J_OK || data_stream_handle_ == nullptr) {
            data_stream_handle_ = nullptr;
            return false;
        }
    }
    const auto close_stream = [this] {
        RevokeBuffers();
        CloseStream();
    };
    LogPrefixed(texts::kAnnounceBuffers);
    if (!AnnounceBuffers(buffer_size)) {
        tvn::platform::LogPlain(texts::kBuffersNotAnnounced);
        close_stream();
        return false;
    }
    // The stop event exists before the thread does, so that stopping always reaches it.
    stop_event_ = std::make_unique<ManualResetEvent>(false);
    stream_started_ = std::make_unique<ManualResetEvent>(false);
    stream_thread_ = tvn::platform::Thread::Create([this] { StreamImageThread(); });
    if (!stream_thread_) {
        stop_event_.reset();
        stream_started_.reset();
        close_stream();
        return false;
    }
    LogPrefixed(texts::kStreamCreated);
    return true;
}

bool CJAICard::AnnounceBuffers(uint32_t buffer_size) {
    int32_t announced = 0;
    ForEachRecord(ListId::kFree, [&](CJAIImage& record) {
        // A buffer the stream refused to revoke is announced still.
        if (record.buffer_handle() != nullptr) return;
        J_BufferHandle buffer = nullptr;
        if (J_DataStream_AnnounceBuffer(data_stream_handle_, record.data(), buffer_size, &record,
                                        &buffer) != J_OK) {
            return;
        }
        record.set_buffer_handle(buffer);
        ++announced;
    });
    LogPlainFormatted(kMessageSize, texts::kBuffersAnnounced, announced);
    return true;
}

void CJAICard::StreamImageThread() {
    LogPrefixed(texts::kStreamThreadStarts);
    ManualResetEvent new_buffer_event(false);
    const std::array<ManualResetEvent*, 2> wait_list{&new_buffer_event, stop_event_.get()};

    LogPrefixed(texts::kRegisterStreamEvent);
    J_EventHandle condition = nullptr;
    const J_Status registered = J_DataStream_RegisterEvent(
        data_stream_handle_, J_EVENT_NEW_BUFFER, new_buffer_event.native_handle(), &condition);
    if (registered != J_OK) {
        LogPlainFormatted(kErrorMessageSize, texts::kRegisterEventFailed, registered);
    }
    LogPrefixed(texts::kStartStreamAcquisition);
    const J_Status started =
        J_DataStream_StartAcquisition(data_stream_handle_, J_ACQ_START_NEXT_FRAME, 0);
    if (started != J_OK) {
        LogPlainFormatted(kErrorMessageSize, texts::kStartAcquisitionFailed, started);
    }
    stream_started_->Set();

    // Handles the delivered buffer; false when nothing is queued.
    const auto commit_delivered = [this, condition] {
        // Handles and addresses are pointer-sized on every platform.
        J_BufferHandle buffer = nullptr;
        uint32_t size = sizeof(void*);
        J_Event_GetData(condition, &buffer, &size);
        void* base = nullptr;
        size = sizeof base;
        J_DataStream_GetBufferInfo(data_stream_handle_, buffer, J_BUFFER_INFO_BASE, &base, &size);
        uint32_t pixel_format = 0;
        size = sizeof pixel_format;
        J_DataStream_GetBufferInfo(data_stream_handle_, buffer, J_BUFFER_INFO_PIXEL_FORMAT,
                                   &pixel_format, &size);
        if (QueuedCount() == 0) return false;

        // The delivered buffer goes to the front of the queued list, so that the commit takes
        // it even when the camera filled buffers out of queueing order.
        if (CJAIImage* record = MoveQueuedToFront(static_cast<const uint8_t*>(base))) {
            SetColourPlanes(*record->GetHeader(), data_stream_handle_, buffer, pixel_format);
            CommitFilledBuffer();
        }
        return true;
    };
    // With fewer than two buffers waiting to be filled, hands every queued buffer to the stream
    // again; the stream refuses those it holds already. Queued records are never committed by
    // another thread while the stream runs, so this needs no more than the queued-list lock. A
    // buffer whose first queueing by the host's thread is under way is left to that thread.
    const auto requeue_when_short = [this] {
        uint64_t awaiting_fill = 0;
        uint32_t size = sizeof awaiting_fill;
        J_DataStream_GetStreamInfo(data_stream_handle_, J_STREAM_INFO_AWAIT_FILL, &awaiting_fill,
                                   &size);
        if (static_cast<uint32_t>(awaiting_fill) >= 2) return;
        ForEachRecord(ListId::kQueued, [this](CJAIImage& queued) {
            if (queued.MayQueueAgain()) {
                J_DataStream_QueueBuffer(data_stream_handle_, queued.buffer_handle());
            }
        });
    };

    // A new-buffer event that stays set (a buffer the SDK will not hand out) must not hide the
    // stop.
    while (tvn::platform::WaitForAny(wait_list) == 0 && !stop_event_->Wait(0)) {
        if (commit_delivered()) requeue_when_short();
    }

    uint64_t lost = 0;
    uint32_t size = sizeof lost;
    J_DataStream_GetStreamInfo(data_stream_handle_, J_STREAM_INFO_LOST, &lost, &size);
    LogPlainFormatted(kMessageSize, texts::kLostFrames,
                      static_cast<int32_t>(static_cast<uint32_t>(lost)));
    Succeeded("J_DataStream_UnRegisterEvent",
              J_DataStream_UnRegisterEvent(data_stream_handle_, J_EVENT_NEW_BUFFER));
    LogPrefixed(texts::kStreamEventUnregistered);
    tvn::camera::CloseEventCondition(condition);
    LogPrefixed(texts::kStreamThreadEnds);
}

bool CJAICard::TerminateStream() {
    LogPrefixed(texts::kTerminateStream);
    if (data_stream_handle_ == nullptr) return false;
    if (stop_event_) stop_event_->Set();
    // The stream thread starts the acquisition, possibly only after the stop event was set:
    // the acquisition is stopped once the thread has ended.
    LogPrefixed(texts::kStopStreamAcquisition);
    LogPrefixed(texts::kWaitForStreamThread);
    if (stream_thread_) {
        // Buffers are revoked only once the thread can commit none of them any more.
        if (!stream_thread_->Join(kStreamThreadGraceMs)) {
            LogPrefixed(texts::kStreamThreadStillRunning, kStreamThreadGraceMs);
            stream_thread_->Join(tvn::platform::kInfinite);
        }
        stream_thread_.reset();
    }
    stop_event_.reset();
    stream_started_.reset();
    // Also refused when the acquisition never started (the thread could not start it).
    Succeeded("J_DataStream_StopAcquisition",
              J_DataStream_StopAcquisition(data_stream_handle_, J_ACQ_STOP_KILL));
    LogPrefixed(texts::kRevokeBuffers);
    RevokeBuffers();
    LogPrefixed(texts::kCloseDataStream);
    const bool closed = CloseStream();
    LogPrefixed(texts::kStreamTerminated);
    return closed;
}

bool CJAICard::CloseStream() {
    if (!Succeeded("J_DataStream_Close", J_DataStream_Close(data_stream_handle_))) {
        // The stream stays open with what it holds; the next stop or the card's end tries again.
        return false;
    }
    data_stream_handle_ = nullptr;
    // Every buffer handle belonged to the stream just closed.
    const auto forget = [](CJAIImage& record) { record.set_buffer_handle(nullptr); };
    for (const auto list : kAllLists) ForEachRecord(list, forget);
    DropRevokedBuffers();
    return true;
}

bool CJAICard::RevokeBuffers() {
    Succeeded("J_DataStream_FlushQueue",
              J_DataStream_FlushQueue(data_stream_handle_, J_QUEUE_INPUT_TO_OUTPUT));
    Succeeded("J_DataStream_FlushQueue",
              J_DataStream_FlushQueue(data_stream_handle_, J_QUEUE_DISCARD_OUTPUT));
    int32_t revoked = 0;
    bool all_revoked = true;
    const auto revoke = [&](CJAIImage& record) {
        if (record.buffer_handle() == nullptr) return;
        void* data = nullptr;
        void* private_data = nullptr;
        const J_Status status = J_DataStream_RevokeBuffer(
            data_stream_handle_, record.buffer_handle(), &data, &private_data);
        if (!Succeeded("J_DataStream_RevokeBuffer", status)) {
            // The stream still has the buffer: its data stays.
            all_revoked = false;
            return;
        }
        record.set_buffer_handle(nullptr);
        ++revoked;
    };
    for (const auto list : kAllLists) ForEachRecord(list, revoke);
    DropRevokedBuffers();
    LogPlainFormatted(kMessageSize, texts::kBuffersRevoked, revoked);
    return all_revoked;
}
