#include "camera/jai_card.h"

#include "camera/camera_texts.h"
#include "platform/critical_section.h"
#include "platform/debug_log.h"

namespace texts = tvn::camera::texts;

void CJAICard::AllocateBuffers(int32_t count) {
    AllocateFreeBuffers(count, [this] { return geometry_.GetImageBytes(); });
}

void CJAICard::ReallocateBuffers() {
    const tvn::platform::CriticalSectionLock lock(acquisition_lock_);
    if (acquiring_) {
        // The stream holds the buffers: they are remade when the next grab starts.
        reallocation_pending_ = true;
        tvn::platform::LogPrefixed(texts::kReallocationDeferred);
        return;
    }
    RemakeBuffers();
}

void CJAICard::RemakeBuffers() {
    reallocation_pending_ = false;
    const int32_t count = GetBufferCount();
    FreeBuffers();
    AllocateBuffers(count);
}

bool CJAICard::QueueNextBuffer() {
    bool waited = false;
    CJAIImage* record = TakeFreeBuffer(waited);
    if (record == nullptr) return false;
    // The stream thread may have handed this buffer to the stream already, which then may have
    // filled it and the stream thread committed it: queueing it again would let the camera
    // write into an image the host is reading.
    if (record->BeginFirstQueueing()) {
        J_DataStream_QueueBuffer(data_stream_handle_, record->buffer_handle());
        record->EndFirstQueueing();
    }
    return waited;
}
