/*
 * Gives a host three figures through out parameters, so that it can set the buffer usage against
 * the total; declaration order fixes the table slots.
 */
#pragma once

#include "com/com.h"

// How full the grabber's frame buffers are.
inline constexpr IID IID_ITavrinBufferUsageProp{
    0xC81CDE7D, 0xB466, 0x4C3B, {0x9A, 0xAA, 0xD1, 0x63, 0x0A, 0x5A, 0x93, 0x4E}};

struct ITavrinBufferUsageProp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCurrentUsage(LONG* usage) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaximumUsage(LONG* usage) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBufferTotal(LONG* total) = 0;

protected:
    ~ITavrinBufferUsageProp() = default;
};
