#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/registry.h"

// The card's saved settings: the registry paths below HKEY_CURRENT_USER (the host's base path,
// the card's sub key "JAI\", and the settings key of the camera opened), the writers of one
// value each, and the loading flag under which the setters write the camera but save nothing.
// A feature written by name is also saved under the name a fixed setting saves that node
// under, where the two mean the same (the saved-name aliases).
class SettingsStore {
public:
    // What a saved feature value stands for, so that it is saved under a fixed setting's name
    // only where that name means the same.
    enum class SavedForm { kEntryPosition, kInteger, kOther };

    SettingsStore() = default;
    virtual ~SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Write one value into the settings key; failures are ignored.
    virtual void WriteRegistryBinary(std::string_view name, const void* data, uint32_t size);
    virtual void WriteRegistryDword(uint32_t value, std::string_view name);
    virtual void WriteRegistryString(std::string_view text, std::string_view name);

    std::u16string GetRegistryBasePath() const { return registry_base_path_; }
    // Sets the settings key path to the same text.
    void SetRegistryBasePath(const std::u16string& path);
    const std::u16string& SubKeyText() const { return sub_key_text_; }
    void SetSubKeyText(const std::u16string& text) { sub_key_text_ = text; }
    const std::u16string& SettingsKeyPath() const { return settings_key_path_; }
    void SetSettingsKeyPath(const std::u16string& path) { settings_key_path_ = path; }
    // Creates or opens the settings key below HKEY_CURRENT_USER; null on failure.
    std::unique_ptr<tvn::platform::RegistryKey> OpenSettingsKey(
        tvn::platform::RegistryAccess access) const;

    // Set while saved settings are applied: the setters then write the camera but save nothing.
    bool settings_loading() const { return settings_loading_; }
    void set_settings_loading(bool loading) { settings_loading_ = loading; }
    // Saves a setting unless saved settings are being applied.
    void SaveSetting(uint32_t value, std::string_view name);
    // Saves a feature's value under its name and under the fixed name that means the same.
    void SaveFeatureValue(uint32_t value, std::string_view name, SavedForm form);

private:
    std::u16string registry_base_path_;
    std::u16string sub_key_text_;
    std::u16string settings_key_path_;
    bool settings_loading_ = false;
};
