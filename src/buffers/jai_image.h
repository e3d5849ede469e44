#pragma once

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

protected:
    CImageWrapper() = default;
    ~CImageWrapper() = default;

    ImageHeader header_{};
    J_BufferHandle buffer_handle_ = nullptr;  // valid from announcing until revoking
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
