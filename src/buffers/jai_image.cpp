/*
 * Keeps the header's data pointer equal to the owned buffer, null once freed.
 */
#include "buffers/jai_image.h"

#include <utility>

CJAIImage::CJAIImage(std::unique_ptr<uint8_t[]> data) : data_(std::move(data)) {
    header_.data = data_.get();
}

void CJAIImage::FreeData() {
    data_.reset();
    header_.data = nullptr;
}
