#include "settings/settings_store.h"

#include <array>

#include "platform/text.h"
#include "settings/settings_texts.h"

namespace {

// Nodes that a fixed setting or adjustment saves under a name of its own, and the form of that
// value. A feature written by name is saved under that name too when the two mean the same, so
// that the older fixed value is not restored over it at the next opening.
struct FixedSavedName {
    std::string_view node;
    std::string_view saved_name;
    SettingsStore::SavedForm form;
};
constexpr std::array<FixedSavedName, 3> kFixedSavedNames{{
    {"PixelFormat", tvn::settings::texts::kImageFormatValue,
     SettingsStore::SavedForm::kEntryPosition},
    {"ExposureTimeRaw", "ExposureTime", SettingsStore::SavedForm::kInteger},
    {"GevSCPSPacketSize", "PacketSize", SettingsStore::SavedForm::kInteger},
}};

}  // namespace

void SettingsStore::WriteRegistryBinary(std::string_view name, const void* data, uint32_t size) {
    if (data == nullptr && size != 0) return;
    if (auto key = OpenSettingsKey(tvn::platform::RegistryAccess::kReadWrite)) {
        key->WriteBinary(name, data, size);
    }
}

void SettingsStore::WriteRegistryDword(uint32_t value, std::string_view name) {
    if (auto key = OpenSettingsKey(tvn::platform::RegistryAccess::kReadWrite)) {
        key->WriteDword(name, value);
    }
}

void SettingsStore::WriteRegistryString(std::string_view text, std::string_view name) {
    if (auto key = OpenSettingsKey(tvn::platform::RegistryAccess::kReadWrite)) {
        key->WriteString(name, text);
    }
}

void SettingsStore::SetRegistryBasePath(const std::u16string& path) {
    registry_base_path_ = path;
    settings_key_path_ = path;
}

std::unique_ptr<tvn::platform::RegistryKey> SettingsStore::OpenSettingsKey(
    tvn::platform::RegistryAccess access) const {
    return tvn::platform::RegistryKey::CreateOrOpen(tvn::platform::RegistryRoot::kCurrentUser,
                                                    tvn::platform::Utf16ToAnsi(settings_key_path_),
                                                    access);
}

void SettingsStore::SaveSetting(uint32_t value, std::string_view name) {
    if (!settings_loading_) WriteRegistryDword(value, name);
}

void SettingsStore::SaveFeatureValue(uint32_t value, std::string_view name, SavedForm form) {
    SaveSetting(value, name);
    for (const FixedSavedName& fixed : kFixedSavedNames) {
        if (fixed.node == name && fixed.form == form) SaveSetting(value, fixed.saved_name);
    }
}
