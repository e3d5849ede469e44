#include <algorithm>
#include <string>
#include <string_view>

#include "camera/added_features.h"
#include "camera/camera_directory.h"
#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "settings/image_geometry.h"

using tvn::camera::LogPrefixed;

namespace {

constexpr size_t kAddFeatureSize = 1024;

}  // namespace

void CameraDirectory::ApplyDefaultParameters(CJAICard& card) {
    const auto find_node = [&card](const char* name) {
        card.last_result_ = J_Camera_GetNodeByName(card.camera_handle_, name, &card.node_handle_);
        return card.last_result_ == J_OK;
    };
    // The sensor's full size: each dimension set to its maximum, which becomes the bound of the
    // region of interest, and the offsets to 0.
    const auto set_size = [&card](J_NodeHandle node, int64_t value, int32_t& current,
                                  int32_t& maximum) {
        card.last_result_ = J_Node_SetValueInt64(node, 0, value);
        current = maximum = tvn::settings::ToCachedSize(value);
    };
    const auto set_to_maximum = [&](const char* name, int32_t& current,
                                    int32_t& maximum) -> J_NodeHandle {
        if (!find_node(name)) return nullptr;
        const J_NodeHandle node = card.node_handle_;
        int64_t value = 0;
        card.last_result_ = J_Node_GetMaxInt64(node, &value);
        if (card.last_result_ != J_OK) return nullptr;
        set_size(node, value, current, maximum);
        return node;
    };
    const J_NodeHandle width_node = set_to_maximum("Width", card.width_, card.max_width_);
    const J_NodeHandle height_node = set_to_maximum("Height", card.height_, card.max_height_);
    const auto reset_offset = [&](const char* name, int32_t& offset) {
        if (!find_node(name)) return false;
        card.last_result_ = J_Node_SetValueInt64(card.node_handle_, 0, 0);
        offset = 0;
        return true;
    };
    const bool has_offset_x = reset_offset("OffsetX", card.offset_x_);
    const bool has_offset_y = reset_offset("OffsetY", card.offset_y_);
    // A camera whose size maximum follows the offset, opened at an offset, offered only what the
    // sensor leaves beside it: with the offset at 0 the maximum is the whole sensor.
    const auto widen_to_sensor = [&](J_NodeHandle node, int32_t& current, int32_t& maximum) {
        int64_t value = 0;
        card.last_result_ = J_Node_GetMaxInt64(node, &value);
        if (card.last_result_ == J_OK && tvn::settings::ToCachedSize(value) != maximum) {
            set_size(node, value, current, maximum);
        }
    };
    if (width_node != nullptr && has_offset_x) {
        widen_to_sensor(width_node, card.width_, card.max_width_);
    }
    if (height_node != nullptr && has_offset_y) {
        widen_to_sensor(height_node, card.height_, card.max_height_);
    }

    if (!find_node("PixelFormat")) throw "Fail to initialize camera!";
    card.last_result_ = J_Node_GetValueInt64(card.node_handle_, 0, &card.pixel_format_);
    card.GetImageSize();
    card.ResetReadPosition();

    // The camera's name: model name, one blank, serial number. Each part is cut to what the
    // buffer holds; a part that cannot be read stays empty.
    char name[kTextSize] = {};
    uint32_t size = kTextSize;
    if (J_Factory_GetCameraInfo(factory_handle_, card.camera_id_, J_CAMERA_INFO_MODEL_NAME, name,
                                &size) != J_OK) {
        name[0] = '\0';
    }
    const auto model_length =
        static_cast<size_t>(std::find(name, name + kTextSize - 2, '\0') - name);
    name[model_length] = ' ';
    char* const serial = name + model_length + 1;
    size = static_cast<uint32_t>(kTextSize - model_length - 1);
    if (J_Factory_GetCameraInfo(factory_handle_, card.camera_id_, J_CAMERA_INFO_SERIAL_NUMBER,
                                serial, &size) != J_OK) {
        serial[0] = '\0';
    }
    name[kTextSize - 1] = '\0';
    card.SetSettingsKeyPath(card.GetRegistryBasePath() + card.SubKeyText() +
                            tvn::platform::AnsiToUtf16(name));

    card.BuildExtraFeatureList();
    LogPrefixed("Step 5-1 Load  Camera params");
    card.LoadCameraSettings();
    LogPrefixed("Step 5-2 Ini  Setting Structs");
    card.RebuildSettings();
}

void CameraDirectory::LoadAddedFeatures(CJAICard& card) {
    ClearAddedFeatures(card);
    card.added_features_["ImageFormatControl"].emplace_back("BinningVertical");
    card.added_features_["ImageSizeControl"].emplace_back("BinningMode");

    const auto key = card.OpenSettingsKey(tvn::platform::RegistryAccess::kReadWrite);
    if (!key) return;
    const std::optional<std::string> value = key->ReadString("AddFeature");
    if (!value) return;
    // What the value's buffer holds; a pair cut there lacks its semicolon and is skipped.
    tvn::camera::ParseAddedFeatures(
        std::string_view(*value).substr(0, std::min(value->size(), kAddFeatureSize - 1)),
        card.added_features_);
}

void CameraDirectory::ClearAddedFeatures(CJAICard& card) {
    card.added_features_.clear();
}
