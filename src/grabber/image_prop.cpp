// ITavrinImageProp of the grabber object: the size and format of the card's images and the
// region of interest.

#include <cstdint>

#include "grabber/error_convention.h"
#include "grabber/tavrin_jai.h"

using tvn::grabber::CallWithErrorConvention;

// The pointers are tested before the card, so a null argument gives E_POINTER even before Load.
// The four outputs are written together and only on S_OK; after any other result the caller's
// variables are unchanged.
HRESULT CTavrinJAI::GetROI(LONG* width, LONG* height, LONG* x_offset, LONG* y_offset) {
    if (width == nullptr || height == nullptr || x_offset == nullptr || y_offset == nullptr) {
        return E_POINTER;
    }
    if (!card_) return E_FAIL;
    // The card fills int32_t locals because LONG need not be the same type, and a LONG* would then
    // not convert to int32_t*.
    int32_t w = 0;
    int32_t h = 0;
    int32_t x = 0;
    int32_t y = 0;
    const HRESULT result = CallWithErrorConvention([&] { card_->GetROI(&w, &h, &x, &y); });
    if (result == S_OK) {
        *width = w;
        *height = h;
        *x_offset = x;
        *y_offset = y;
    }
    return result;
}

HRESULT CTavrinJAI::SetROI(LONG width, LONG height, LONG x_offset, LONG y_offset) {
    if (!card_) return E_FAIL;
    // No range is tested here: the four values go to the card as they came.
    return CallWithErrorConvention([&] { card_->SetROI(width, height, x_offset, y_offset); });
}

// This getter and the three below call the card directly, without CallWithErrorConvention, so
// E_POINTER, E_FAIL and S_OK are the only results they return.
HRESULT CTavrinJAI::GetImageSize(LONG* byte_count) {
    if (byte_count == nullptr) return E_POINTER;
    if (!card_) return E_FAIL;
    *byte_count = card_->GetImageSize();
    return S_OK;
}

HRESULT CTavrinJAI::GetBitsPerPixel(LONG* bits) {
    if (bits == nullptr) return E_POINTER;
    if (!card_) return E_FAIL;
    *bits = card_->GetBitsPerPixel();
    return S_OK;
}

HRESULT CTavrinJAI::GetBitDepth(LONG* bits) {
    if (bits == nullptr) return E_POINTER;
    if (!card_) return E_FAIL;
    *bits = card_->GetBitDepth();
    return S_OK;
}

HRESULT CTavrinJAI::GetImageFormat(LONG* format) {
    if (format == nullptr) return E_POINTER;
    if (!card_) return E_FAIL;
    *format = card_->GetImageFormat();
    return S_OK;
}
