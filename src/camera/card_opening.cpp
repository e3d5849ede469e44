// What the card does with a camera the camera directory opened for it: the full sensor size,
// then the extra features, the saved settings and the settings lists.

#include <optional>

#include "camera/camera_texts.h"
#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "settings/feature_node.h"
#include "settings/image_geometry.h"

using tvn::camera::LogPrefixed;

void CJAICard::ApplyDefaultGeometry() {
    using tvn::settings::FeatureNode;
    // The sensor's full size: each dimension set to its maximum, which becomes the bound of the
    // region of interest.
    const auto set_to_maximum = [this](const char* name, int32_t& current, int32_t& maximum) {
        FeatureNode node = FindNode(name);
        if (!node.found()) return;
        int64_t value = 0;
        if (J_Node_GetMaxInt64(node.handle(), &value) != J_OK) return;
        node.WriteInteger(value);
        current = maximum = tvn::settings::ToCachedSize(value);
    };
    set_to_maximum("Width", width_, max_width_);
    set_to_maximum("Height", height_, max_height_);
    const auto reset_offset = [this](const char* name, int32_t& offset) {
        FeatureNode node = FindNode(name);
        if (!node.found()) return;
        node.WriteInteger(0);
        offset = 0;
    };
    reset_offset("OffsetX", offset_x_);
    reset_offset("OffsetY", offset_y_);

    FeatureNode pixel_format = FindNode("PixelFormat");
    if (!pixel_format.found()) throw tvn::camera::texts::kCameraNotInitialised;
    // A format that cannot be read leaves the one cached.
    if (const std::optional<int64_t> format = pixel_format.ReadInteger()) {
        pixel_format_ = *format;
    }
    GetImageSize();
    ResetReadPosition();
}

void CJAICard::LoadSettingsOfCamera() {
    BuildExtraFeatureList();
    LogPrefixed("Step 5-1 Load  Camera params");
    LoadCameraSettings();
    LogPrefixed("Step 5-2 Ini  Setting Structs");
    RebuildSettings();
}
