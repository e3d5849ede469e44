// What the card does with a camera the camera directory opened for it: the full sensor size,
// then the extra features, the saved settings and the settings lists.

#include <optional>

#include "camera/camera_texts.h"
#include "camera/jai_card.h"
#include "platform/debug_log.h"
#include "settings/feature_node.h"
#include "settings/image_geometry.h"

using tvn::platform::LogPrefixed;

namespace texts = tvn::camera::texts;

void CJAICard::ApplyDefaultGeometry() {
    using tvn::settings::FeatureNode;
    // The sensor's full size: each dimension set to its maximum, which becomes the bound of the
    // region of interest, and the offsets to 0.
    const auto set_size = [](FeatureNode& node, int64_t value, int32_t& current, int32_t& maximum) {
        node.WriteInteger(value);
        current = maximum = tvn::settings::ToCachedSize(value);
    };
    const auto set_to_maximum = [&](const char* name, int32_t& current,
                                    int32_t& maximum) -> FeatureNode {
        FeatureNode node = FindNode(name);
        if (!node.found()) return node;
        int64_t value = 0;
        if (J_Node_GetMaxInt64(node.handle(), &value) != J_OK) return FeatureNode(nullptr);
        set_size(node, value, current, maximum);
        return node;
    };
    FeatureNode width_node = set_to_maximum("Width", width_, max_width_);
    FeatureNode height_node = set_to_maximum("Height", height_, max_height_);
    const auto reset_offset = [this](const char* name, int32_t& offset) {
        FeatureNode node = FindNode(name);
        if (!node.found()) return false;
        node.WriteInteger(0);
        offset = 0;
        return true;
    };
    const bool has_offset_x = reset_offset("OffsetX", offset_x_);
    const bool has_offset_y = reset_offset("OffsetY", offset_y_);
    // A camera whose size maximum follows the offset, opened at an offset, offered only what the
    // sensor leaves beside it: with the offset at 0 the maximum is the whole sensor.
    const auto widen_to_sensor = [&](FeatureNode& node, int32_t& current, int32_t& maximum) {
        int64_t value = 0;
        if (J_Node_GetMaxInt64(node.handle(), &value) == J_OK &&
            tvn::settings::ToCachedSize(value) != maximum) {
            set_size(node, value, current, maximum);
        }
    };
    if (width_node.found() && has_offset_x) widen_to_sensor(width_node, width_, max_width_);
    if (height_node.found() && has_offset_y) widen_to_sensor(height_node, height_, max_height_);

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
    LogPrefixed(texts::kLoadCameraSettings);
    LoadCameraSettings();
    LogPrefixed(texts::kBuildSettingLists);
    RebuildSettings();
}
