#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "camera/camera_directory.h"
#include "camera/camera_texts.h"
#include "platform/debug_log.h"
#include "platform/debug_output.h"
#include "platform/registry.h"

namespace {

// Points the card's registry writers at the module key while it lives.
class ModuleKeyScope {
public:
    explicit ModuleKeyScope(SettingsStore& card) : card_(card), kept_(card.SettingsKeyPath()) {
        card_.SetSettingsKeyPath(card_.GetRegistryBasePath() + card_.SubKeyText());
    }
    ~ModuleKeyScope() { card_.SetSettingsKeyPath(kept_); }
    ModuleKeyScope(const ModuleKeyScope&) = delete;
    ModuleKeyScope& operator=(const ModuleKeyScope&) = delete;

private:
    SettingsStore& card_;
    std::u16string kept_;
};

}  // namespace

bool CameraDirectory::ReadLastCamera(CameraUser& user, char* mac, size_t size) {
    if (camera_table_.empty() || size == 0) return false;
    SettingsStore& card = user.settings_store();
    const ModuleKeyScope module_key(card);
    const auto key = card.OpenSettingsKey(tvn::platform::RegistryAccess::kRead);
    tvn::platform::DebugOutputWide(card.SettingsKeyPath());
    if (!key) return false;
    const std::optional<std::string> value =
        key->ReadString(tvn::camera::texts::kLastCameraValue, kTextSize);
    if (!value) return false;
    const size_t length = std::min(value->size(), size - 1);
    std::memcpy(mac, value->data(), length);
    mac[length] = '\0';
    return length == value->size();
}

void CameraDirectory::SaveLastCamera(CameraUser& user, const char* mac) {
    tvn::platform::LogPlain(mac);
    SettingsStore& card = user.settings_store();
    const ModuleKeyScope module_key(card);
    card.WriteRegistryString(mac, tvn::camera::texts::kLastCameraValue);
}
