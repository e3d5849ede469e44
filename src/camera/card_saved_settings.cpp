// Applies the values saved for the open camera, in a fixed order: the region of interest, the
// fixed settings and adjustments, then the extra features by node type.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "camera/jai_card.h"
#include "platform/registry.h"
#include "settings/settings_texts.h"

namespace {

// Holds the settings-loading flag set for its life, however the loader is left.
class SettingsLoadingScope {
public:
    explicit SettingsLoadingScope(CJAICard& card) : card_(card) {
        card_.set_settings_loading(true);
    }
    ~SettingsLoadingScope() { card_.set_settings_loading(false); }
    SettingsLoadingScope(const SettingsLoadingScope&) = delete;
    SettingsLoadingScope& operator=(const SettingsLoadingScope&) = delete;

private:
    CJAICard& card_;
};

// A setter's message text costs that value only.
template <typename Apply>
void Guarded(Apply&& apply) {
    try {
        apply();
    } catch (const char*) {  // NOLINT(bugprone-empty-catch): the value is skipped
    }
}

}  // namespace

void CJAICard::LoadCameraSettings() {
    // A key that cannot be opened reads nothing: every value below is then missing.
    const auto key = OpenSettingsKey(tvn::platform::RegistryAccess::kReadWrite);
    const auto read = [&key](std::string_view name) -> std::optional<uint32_t> {
        return key ? key->ReadDword(name) : std::nullopt;
    };
    const SettingsLoadingScope loading(*this);

    const std::optional<uint32_t> width = read(tvn::settings::texts::kWidthValue);
    const std::optional<uint32_t> height =
        width ? read(tvn::settings::texts::kHeightValue) : std::nullopt;
    const std::optional<uint32_t> offset_x =
        height ? read(tvn::settings::texts::kOffsetXValue) : std::nullopt;
    const std::optional<uint32_t> offset_y =
        offset_x ? read(tvn::settings::texts::kOffsetYValue) : std::nullopt;
    const auto apply_region = [&] {
        Guarded([&] {
            SetROI(static_cast<int32_t>(*width), static_cast<int32_t>(*height),
                   static_cast<int32_t>(*offset_x), static_cast<int32_t>(*offset_y));
        });
    };
    ImageGeometry::Region region;
    if (offset_y) {
        apply_region();
        region = geometry_.region();
    }

    // The fixed settings and adjustments, in the order they are applied.
    using Setter = std::function<void(int32_t)>;
    const auto adjustment = [this](const char* name) -> Setter {
        return [fixed = fixed_adjustments_.SavedAs(name)](int32_t value) { fixed->Set(value); };
    };
    const auto mode = [this](const char* name) -> Setter {
        return
            [setting = mode_settings_.Named(name)](int32_t value) { setting->SetSetting(value); };
    };
    struct SavedSetting {
        const char* name;
        Setter setter;
    };
    const std::array<SavedSetting, 11> kFixed{{
        {tvn::settings::texts::kImageFormatValue,
         [this](int32_t value) { geometry_.SetImageFormatSetting(value); }},
        {"AcquisitionFrameRateRaw", mode("AcquisitionFrameRateRaw")},
        {"PacketSize", adjustment("PacketSize")},
        {"PacketDelay", adjustment("PacketDelay")},
        {"PresetShutter", mode("PresetShutter")},
        {"ShutterMode", mode("ShutterMode")},
        {"ExposureMode", mode("ExposureMode")},
        {"Smearless", mode("Smearless")},
        {"Accumulation", mode("Accumulation")},
        {"ExposureTime", adjustment("ExposureTime")},
        {"ExposureTimeAbs", adjustment("ExposureTimeAbs")},
    }};
    for (const SavedSetting& saved : kFixed) {
        if (const std::optional<uint32_t> value = read(saved.name)) {
            Guarded([&] { saved.setter(static_cast<int32_t>(*value)); });
        }
    }

    // Every feature of the list keeps its key, 21 + its position, whether applied or not.
    int32_t key_of_feature = kFirstExtraFeatureKey;
    for (const std::string& name : extra_.names()) {
        const int32_t feature_key = key_of_feature++;
        tvn::settings::FeatureNode node = FindNode(name.c_str());
        if (!node.found()) continue;
        // A type that cannot be read applies nothing.
        const uint32_t type = node.Type().value_or(0);
        const std::optional<uint32_t> value = read(name);
        if (!value) continue;
        // Every form was saved from a signed 32-bit value.
        const auto saved = static_cast<int32_t>(*value);
        Guarded([&] {
            switch (type) {
                case J_NODE_INTEGER:
                    SetFeatureInt(feature_key, saved);
                    break;
                case J_NODE_FLOAT:
                    SetFeatureDouble(feature_key, static_cast<double>(saved));
                    break;
                case J_NODE_ENUMERATION:
                case J_NODE_BOOLEAN:
                    SetFeatureChoice(feature_key, saved);
                    break;
                default:
                    break;
            }
        });
    }
    // A feature applied later (binning) may have moved the maximum size, which resets the
    // region to the full sensor: the saved region is then applied again, so that it is not lost.
    if (offset_y && region != geometry_.region()) {
        apply_region();
    }
}
