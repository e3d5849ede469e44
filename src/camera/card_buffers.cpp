#include "camera/jai_card.h"

void CJAICard::AllocateBuffers(int32_t count) {
    AllocateFreeBuffers(count, [this] { return GetImageSize(); });
}

void CJAICard::ReallocateBuffers() {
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
