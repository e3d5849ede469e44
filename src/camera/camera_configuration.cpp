/*
 * Prepares a card for its camera: it builds the camera's name, uses it as the last part of the
 * settings key path, and loads the settings saved there. It also rebuilds the card's added-feature
 * map from two built-in entries plus the pairs the user stored in the registry. The key path has
 * to be set before the settings are loaded, because it is what tells one camera's settings from
 * another's.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "camera/added_features.h"
#include "camera/camera_directory.h"
#include "camera/camera_texts.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

constexpr size_t kAddFeatureSize = 1024;

}  // namespace

void CameraDirectory::ApplyDefaultParameters(CameraUser& card) {
    card.ApplyDefaultGeometry();
    const char* const camera_id = card.camera_session().camera_id();

    // The camera's name: model name, one blank, serial number. Each part is cut to what the
    // buffer holds; a part that cannot be read stays empty.
    char name[kTextSize] = {};
    uint32_t size = kTextSize;
    if (J_Factory_GetCameraInfo(factory_handle_, camera_id, J_CAMERA_INFO_MODEL_NAME, name,
                                &size) != J_OK) {
        name[0] = '\0';
    }
    // The search stops at 510, so that the blank and at least one byte for the serial number's
    // terminator still fit. A model name of 6 characters puts the blank at 6 and the serial number
    // at 7, with 505 bytes left for it.
    const auto model_length =
        static_cast<size_t>(std::find(name, name + kTextSize - 2, '\0') - name);
    name[model_length] = ' ';
    char* const serial = name + model_length + 1;
    size = static_cast<uint32_t>(kTextSize - model_length - 1);
    if (J_Factory_GetCameraInfo(factory_handle_, camera_id, J_CAMERA_INFO_SERIAL_NUMBER, serial,
                                &size) != J_OK) {
        serial[0] = '\0';
    }
    name[kTextSize - 1] = '\0';
    SettingsStore& registry = card.settings_store();
    registry.SetSettingsKeyPath(registry.GetRegistryBasePath() + registry.SubKeyText() +
                                tvn::platform::AnsiToUtf16(name));
    card.LoadSettingsOfCamera();
}

void CameraDirectory::LoadAddedFeatures(CameraUser& card) {
    ClearAddedFeatures(card);
    auto& added = card.added_features();
    added["ImageFormatControl"].emplace_back("BinningVertical");
    added["ImageSizeControl"].emplace_back("BinningMode");

    // The built-in entries are already in the map, so a missing key or value leaves just those.
    const auto key =
        card.settings_store().OpenSettingsKey(tvn::platform::RegistryAccess::kReadWrite);
    if (!key) return;
    const std::optional<std::string> value = key->ReadString(tvn::camera::texts::kAddFeatureValue);
    if (!value) return;
    // What the value's buffer holds; a pair cut there lacks its semicolon and is skipped.
    tvn::camera::ParseAddedFeatures(
        std::string_view(*value).substr(0, std::min(value->size(), kAddFeatureSize - 1)), added);
}

void CameraDirectory::ClearAddedFeatures(CameraUser& card) {
    card.added_features().clear();
}
