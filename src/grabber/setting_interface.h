#pragma once

#include "com/com.h"
#include "host/settings_prop.h"
#include "settings/settings_struct.h"

// ITavrinSettingsProp for the grabber object: forwards to the card's settings list. Every method
// returns E_FAIL before Load (no card) and S_OK afterwards, whatever happened inside. Its IUnknown
// is the grabber object's.
class CSettingInterface : public ITavrinSettingsProp {
public:
    HRESULT STDMETHODCALLTYPE GetSettingCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetChoiceCount(LONG key, LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetSettingInfo(LONG position, BSTR* name, LONG* key) override;
    HRESULT STDMETHODCALLTYPE GetChoiceInfo(LONG key, LONG position, BSTR* name,
                                            LONG* value) override;
    HRESULT STDMETHODCALLTYPE GetCurrentChoice(LONG key, LONG* value) override;
    HRESULT STDMETHODCALLTYPE SetCurrentChoice(LONG key, LONG value) override;

    virtual ~CSettingInterface() = default;

    void SetSettingsStruct(CSettingsStruct* settings) { settings_ = settings; }

protected:
    CSettingInterface() = default;
    CSettingInterface(const CSettingInterface&) = delete;
    CSettingInterface& operator=(const CSettingInterface&) = delete;

private:
    CSettingsStruct* settings_ = nullptr;  // the card's base, not owned
};
