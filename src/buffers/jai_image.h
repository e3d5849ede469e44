#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "host/image_header.h"
#include "sdk/jai_factory.h"

// One image buffer record: the header the host reads and the handle the data stream gave the
// buffer when it was announced. Records are deleted only as CJAIImage, so the base needs no
// virtual destructor.
class CImageWrapper {
public:
    CImageWrapper(const CImageWrapper&) = delete;
    CImageWrapper& operator=(const CImageWrapper&) = delete;

    // Frees the image data; the data pointer becomes null.
    virtual void FreeData() = 0;
    virtual ImageHeader* GetHeader() = 0;

    uint8_t* data() const { return header_.data; }
    J_BufferHandle buffer_handle() const { return buffer_handle_; }
    void set_buffer_handle(J_BufferHandle handle) { buffer_handle_ = handle; }

    // Who hands the record to the data stream after it was taken to be filled: the host's
    // queueing first, unless the stream thread, which re-queues every queued record when the
    // stream runs short, comes first. The stream may fill a record as soon as one of them has
    // queued it, so the other must not queue it later from what it saw before.
    //
    // The host's queueing: true when it is the first; it then calls EndFirstQueueing.
    bool BeginFirstQueueing() {
        Queueing expected = Queueing::kNone;
        return queueing_.compare_exchange_strong(expected, Queueing::kByHost);
    }
    void EndFirstQueueing() { queueing_.store(Queueing::kDone); }
    // The stream thread: true unless the host's queueing of it is still under way.
    bool MayQueueAgain() {
        Queueing expected = Queueing::kNone;
        return queueing_.compare_exchange_strong(expected, Queueing::kDone) ||
               expected == Queueing::kDone;
    }
    // Called while the record moves to the queued list, before another thread can see it there.
    void ResetQueueing() { queueing_.store(Queueing::kNone); }

protected:
    CImageWrapper() = default;
    ~CImageWrapper() = default;

    ImageHeader header_{};
    J_BufferHandle buffer_handle_ = nullptr;  // valid from announcing until revoking
    enum class Queueing : uint8_t { kNone, kByHost, kDone };
    std::atomic<Queueing> queueing_{Queueing::kNone};
};

// The record of a buffer that the card allocated; it owns the image data.
class CJAIImage final : public CImageWrapper {
public:
    explicit CJAIImage(std::unique_ptr<uint8_t[]> data);

    void FreeData() override;
    ImageHeader* GetHeader() override { return &header_; }

private:
    std::unique_ptr<uint8_t[]> data_;
};
