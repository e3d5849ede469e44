#include "grabber/setting_interface.h"

#include <cstdint>

#include "grabber/error_convention.h"

using tvn::grabber::AnyNull;

// Each method forwards to the card's settings list. LONG is 32 bits on every target, but not
// int32_t on all of them: values pass through locals.

HRESULT CSettingInterface::GetSettingCount(LONG* count) {
    if (AnyNull(count)) return E_POINTER;
    if (!settings_) return E_FAIL;
    *count = settings_->GetSettingCount();
    return S_OK;
}

HRESULT CSettingInterface::GetChoiceCount(LONG key, LONG* count) {
    if (AnyNull(count)) return E_POINTER;
    if (!settings_) return E_FAIL;
    *count = settings_->GetChoiceCount(key);
    return S_OK;
}

HRESULT CSettingInterface::GetSettingInfo(LONG position, BSTR* name, LONG* key) {
    if (AnyNull(name, key)) return E_POINTER;
    if (!settings_) return E_FAIL;
    int32_t found = *key;
    settings_->GetSettingInfo(position, name, &found);
    *key = found;
    return S_OK;
}

HRESULT CSettingInterface::GetChoiceInfo(LONG key, LONG position, BSTR* name, LONG* value) {
    if (AnyNull(name, value)) return E_POINTER;
    if (!settings_) return E_FAIL;
    int32_t found = *value;
    settings_->GetChoiceInfo(key, position, name, &found);
    *value = found;
    return S_OK;
}

HRESULT CSettingInterface::GetCurrentChoice(LONG key, LONG* value) {
    if (AnyNull(value)) return E_POINTER;
    if (!settings_) return E_FAIL;
    *value = settings_->GetCurrentChoice(key);
    return S_OK;
}

HRESULT CSettingInterface::SetCurrentChoice(LONG key, LONG value) {
    if (!settings_) return E_FAIL;
    const auto change = [&] { settings_->SetCurrentChoice(key, value); };
#if defined(__MINGW32__)
    // A camera switch whose new camera cannot be configured throws its text. A C++ exception
    // cannot leave a DLL that links its compiler runtime statically: the host receives the text
    // as error information instead, as from Load.
    return tvn::grabber::CallWithErrorConvention(change);
#else
    // The text passes on to the caller, as from Load.
    change();
    return S_OK;
#endif
}
