#include "settings/settings_struct.h"

#include <algorithm>
#include <utility>

#include "com/scoped_bstr.h"
#include "settings/get_set_settings.h"

void CSettingsStruct::ClearSettings() {
    settings_.clear();
}

void CSettingsStruct::AddSetting(std::u16string name, int32_t key, CGetSetSettings* setting) {
    // Keys are not checked for duplicates: look-ups take the first match, while SetCurrentChoice
    // serves each one.
    settings_.push_back(SettingDescriptor{key, std::move(name), setting, {}});
}

void CSettingsStruct::AddChoice(int32_t key, std::u16string name, int32_t value) {
    const auto found = std::find_if(settings_.begin(), settings_.end(),
                                    [key](const SettingDescriptor& s) { return s.key == key; });
    if (found != settings_.end()) found->choices.push_back(SettingChoice{value, std::move(name)});
}

const SettingDescriptor* CSettingsStruct::FindSetting(int32_t key) const {
    const auto found = std::find_if(settings_.begin(), settings_.end(),
                                    [key](const SettingDescriptor& s) { return s.key == key; });
    // The pointer leads into the vector, so it is good only until the next AddSetting or
    // ClearSettings.
    return found == settings_.end() ? nullptr : &*found;
}

int32_t CSettingsStruct::GetSettingCount() const {
    return static_cast<int32_t>(settings_.size());
}

int32_t CSettingsStruct::GetChoiceCount(int32_t key) const {
    const SettingDescriptor* setting = FindSetting(key);
    return setting ? static_cast<int32_t>(setting->choices.size()) : 0;
}

void CSettingsStruct::GetSettingInfo(int32_t position, BSTR* name, int32_t* key) const {
    if (position < 0 || static_cast<size_t>(position) >= settings_.size()) return;
    const SettingDescriptor& setting = settings_[static_cast<size_t>(position)];
    tvn::com::ReplaceBstr(name, setting.name);
    *key = setting.key;
}

void CSettingsStruct::GetChoiceInfo(int32_t key, int32_t position, BSTR* name,
                                    int32_t* value) const {
    if (position < 0) return;
    // The loop does not stop at a match: among settings that share the key, the last one with this
    // position decides the outputs.
    for (const SettingDescriptor& setting : settings_) {
        // Negative positions were turned away above, so the cast cannot make a huge index out of
        // one.
        if (setting.key != key || static_cast<size_t>(position) >= setting.choices.size()) {
            continue;
        }
        const SettingChoice& choice = setting.choices[static_cast<size_t>(position)];
        tvn::com::ReplaceBstr(name, choice.name);
        *value = choice.value;
    }
}

int32_t CSettingsStruct::GetCurrentChoice(int32_t key) {
    const SettingDescriptor* setting = FindSetting(key);
    if (!setting) return 0;
    return setting->setting ? setting->setting->GetSetting() : GetFeatureChoice(key);
}

void CSettingsStruct::SetCurrentChoice(int32_t key, int32_t value) {
    // A setter may rebuild the list (a camera switch does): the handlers are taken first, and
    // they are the card's bases and parts, which outlive every rebuild.
    std::vector<CGetSetSettings*> handlers;
    for (const SettingDescriptor& setting : settings_) {
        // A null handler is kept too, as it stands for one call to SetFeatureChoice.
        if (setting.key == key) handlers.push_back(setting.setting);
    }
    const auto rebuild = [this] {
        ClearSettings();
        RebuildSettings();
    };
    try {
        // Handlers run in list order, and one that throws keeps the later ones from running.
        for (CGetSetSettings* handler : handlers) {
            if (handler) {
                handler->SetSetting(value);
            } else {
                SetFeatureChoice(key, value);
            }
        }
    } catch (...) {
        // The lists follow the camera the card holds now, also when a switch failed half-way.
        rebuild();
        // The caller still gets the setter's exception, but with the lists already renewed.
        throw;
    }
    rebuild();
}
