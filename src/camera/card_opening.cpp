// What the card does with a camera the camera directory opened for it: the full sensor size,
// then the extra features, the saved settings and the settings lists.

#include "camera/camera_texts.h"
#include "camera/jai_card.h"
#include "platform/debug_log.h"

using tvn::platform::LogPrefixed;

void CJAICard::ApplyDefaultGeometry() {
    if (!geometry_.ApplyDefaultGeometry()) throw tvn::camera::texts::kCameraNotInitialised;
    ResetReadPosition();
}

void CJAICard::LoadSettingsOfCamera() {
    BuildExtraFeatureList();
    LogPrefixed("Step 5-1 Load  Camera params");
    LoadCameraSettings();
    LogPrefixed("Step 5-2 Ini  Setting Structs");
    RebuildSettings();
}
