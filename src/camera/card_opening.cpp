// What the card does with a camera the camera directory opened for it: the full sensor size,
// then the extra features, the saved settings and the settings lists.

#include "camera/camera_texts.h"
#include "camera/jai_card.h"
#include "platform/debug_log.h"

using tvn::platform::LogPrefixed;

namespace texts = tvn::camera::texts;

void CJAICard::ApplyDefaultGeometry() {
    if (!geometry_.ApplyDefaultGeometry()) throw tvn::camera::texts::kCameraNotInitialised;
    ResetReadPosition();
}

void CJAICard::LoadSettingsOfCamera() {
    BuildExtraFeatureList();
    LogPrefixed(texts::kLoadCameraSettings);
    LoadCameraSettings();
    LogPrefixed(texts::kBuildSettingLists);
    RebuildSettings();
}
