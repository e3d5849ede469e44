#pragma once

#include "com/com.h"

// The card's input support object, which the host calls through its own table of operations.
class CInputSupport;

// Hands the host the grabber's input support.
inline constexpr IID IID_ITavrinInputSupport{
    0xC9875ED4, 0x0A24, 0x41B8, {0x83, 0xD7, 0x37, 0xAB, 0x22, 0xDE, 0xF4, 0xB2}};

struct ITavrinInputSupport : public IUnknown {
    // support: not reference-counted; valid while the grabber keeps its card.
    virtual HRESULT STDMETHODCALLTYPE GetInputSupport(CInputSupport** support) = 0;

protected:
    ~ITavrinInputSupport() = default;
};
