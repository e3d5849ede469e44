#pragma once

#include "com/com.h"

// The camera's enumerated settings as lists of named choices, addressed by key.
inline constexpr IID IID_ITavrinSettingsProp{
    0xF0C4D379, 0x4131, 0x4892, {0xBE, 0xC4, 0x18, 0x0A, 0xC4, 0x78, 0x0F, 0xF2}};

struct ITavrinSettingsProp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSettingCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChoiceCount(LONG key, LONG* count) = 0;
    // name: in/out, replaced by a fresh copy that the caller frees.
    virtual HRESULT STDMETHODCALLTYPE GetSettingInfo(LONG position, BSTR* name, LONG* key) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChoiceInfo(LONG key, LONG position, BSTR* name,
                                                    LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentChoice(LONG key, LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentChoice(LONG key, LONG value) = 0;

protected:
    ~ITavrinSettingsProp() = default;
};
