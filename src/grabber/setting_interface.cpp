#include "grabber/setting_interface.h"

// The card's settings list holds no settings yet: every key is unknown to it, so counts and
// current choices are 0 and infos leave their outputs alone.

HRESULT CSettingInterface::GetSettingCount(LONG* count) {
    if (!settings_) return E_FAIL;
    *count = 0;
    return S_OK;
}

HRESULT CSettingInterface::GetChoiceCount(LONG /*key*/, LONG* count) {
    if (!settings_) return E_FAIL;
    *count = 0;
    return S_OK;
}

HRESULT CSettingInterface::GetSettingInfo(LONG /*position*/, BSTR* /*name*/, LONG* /*key*/) {
    return settings_ ? S_OK : E_FAIL;
}

HRESULT CSettingInterface::GetChoiceInfo(LONG /*key*/, LONG /*position*/, BSTR* /*name*/,
                                         LONG* /*value*/) {
    return settings_ ? S_OK : E_FAIL;
}

HRESULT CSettingInterface::GetCurrentChoice(LONG /*key*/, LONG* value) {
    if (!settings_) return E_FAIL;
    *value = 0;
    return S_OK;
}

HRESULT CSettingInterface::SetCurrentChoice(LONG /*key*/, LONG /*value*/) {
    if (!settings_) return E_FAIL;
    // A change through this interface rebuilds every list, also for a key no setting has.
    settings_->RebuildSettings();
    return S_OK;
}
