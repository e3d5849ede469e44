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
    // The stream thread hands every queued buffer to the stream again when the stream runs
    // short, so this buffer may have been filled and committed already: queueing it then would
    // let the camera write into an image the host is reading.
    const tvn::platform::CriticalSectionLock lock(stream_lock_);
    bool still_queued = false;
    ForEachRecord(ListId::kQueued, [&](CJAIImage& queued) { still_queued |= &queued == record; });
    if (still_queued) J_DataStream_QueueBuffer(data_stream_handle_, record->buffer_handle());
    return waited;
}
