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
    J_DataStream_QueueBuffer(data_stream_handle_, record->buffer_handle());
    return waited;
}
