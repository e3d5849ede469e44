#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/com.h"
#include "settings/setting_descriptor.h"

// The list of enumerated settings offered to the host, in the order they were added. Settings
// without a setting object are served by key through GetFeatureChoice / SetFeatureChoice.
class CSettingsStruct {
public:
    CSettingsStruct() = default;
    virtual ~CSettingsStruct() = default;
    CSettingsStruct(const CSettingsStruct&) = delete;
    CSettingsStruct& operator=(const CSettingsStruct&) = delete;

    // Rebuilds the settings and adjustment lists from the camera.
    virtual void RebuildSettings() = 0;
    virtual int32_t GetFeatureChoice(int32_t /*key*/) { return 0; }
    virtual void SetFeatureChoice(int32_t /*key*/, int32_t /*index*/) {}

    void ClearSettings();
    void AddSetting(std::u16string name, int32_t key, CGetSetSettings* setting);
    // Appends to the first setting with the key; nothing when there is none.
    void AddChoice(int32_t key, std::u16string name, int32_t value);

    int32_t GetSettingCount() const;
    // 0 for a key no setting has.
    int32_t GetChoiceCount(int32_t key) const;
    // Positions outside the list (negative ones included) leave the outputs unchanged.
    void GetSettingInfo(int32_t position, BSTR* name, int32_t* key) const;
    void GetChoiceInfo(int32_t key, int32_t position, BSTR* name, int32_t* value) const;
    int32_t GetCurrentChoice(int32_t key);
    // Selects the value on every setting with the key, then rebuilds every list.
    void SetCurrentChoice(int32_t key, int32_t value);

    const std::vector<SettingDescriptor>& settings() const { return settings_; }

private:
    const SettingDescriptor* FindSetting(int32_t key) const;

    std::vector<SettingDescriptor> settings_;
};
