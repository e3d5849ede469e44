#include "camera/jai_card.h"

namespace {

// Bits 16 to 23 of a GigE Vision pixel format value give the bits one pixel occupies.
int32_t OccupiedBits(int64_t pixel_format) {
    return static_cast<int32_t>((static_cast<uint64_t>(pixel_format) >> 16) & 0xFF);
}

}  // namespace

// The region of interest stays at the sensor's full size for now.
void CJAICard::SetROI(int32_t /*width*/, int32_t /*height*/, int32_t /*offset_x*/,
                      int32_t /*offset_y*/) {}

// Whole bytes per pixel: 8 bits for Mono8, 16 for the wider mono formats.
int32_t CJAICard::GetBitsPerPixel() {
    const int32_t bits = OccupiedBits(pixel_format_);
    return bits <= 8 ? 8 : (bits + 7) / 8 * 8;
}

int32_t CJAICard::GetBitDepth() {
    return GetBitsPerPixel();
}

int32_t CJAICard::GetImageFormat() {
    return 0;
}

int32_t CJAICard::GetImageSize() {
    image_byte_size_ = width_ * height_ * GetBitsPerPixel() / 8;
    return image_byte_size_;
}
