#pragma once

#include "com/com.h"

// The external time source: its synchronisation, its GPS data.
inline constexpr IID IID_ITavrinTimeSourceProp{
    0x8D489596, 0xEF51, 0x4DE7, {0xA3, 0xBD, 0xAA, 0xF7, 0x52, 0xEB, 0x6E, 0xA2}};

struct ITavrinTimeSourceProp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QuerySyncStatus(LONG* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryGPSSupport(LONG* supported) = 0;
    // value: read, not written.
    virtual HRESULT STDMETHODCALLTYPE RequestGPSData(LONG* value, LONG flag) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopGPSData() = 0;

protected:
    ~ITavrinTimeSourceProp() = default;
};
