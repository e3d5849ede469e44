/*
 * Lets a host read the image geometry and format and set the region of interest over COM, with
 * table slots fixed by declaration order.
 */
#pragma once

#include "com/com.h"

// Size and format of the images the grabber delivers, and the region of interest.
inline constexpr IID IID_ITavrinImageProp{
    0xBA22B486, 0xBB73, 0x491A, {0x98, 0x03, 0xF5, 0xD0, 0x93, 0x47, 0x10, 0xD9}};

struct ITavrinImageProp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetROI(LONG* width, LONG* height, LONG* x_offset,
                                             LONG* y_offset) = 0;
    // Takes the four values in GetROI's order, so a host can read them, alter one and pass them
    // all back.
    virtual HRESULT STDMETHODCALLTYPE SetROI(LONG width, LONG height, LONG x_offset,
                                             LONG y_offset) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImageSize(LONG* byte_count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBitsPerPixel(LONG* bits) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBitDepth(LONG* bits) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImageFormat(LONG* format) = 0;

protected:
    ~ITavrinImageProp() = default;
};
