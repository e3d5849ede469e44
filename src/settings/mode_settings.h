#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "settings/feature_node.h"
#include "settings/get_set_settings.h"
#include "settings/settings_store.h"
#include "settings/settings_struct.h"

// The camera's mode settings. Each is a choice among the entries of one enumeration node,
// offered in the settings list under its key when the node is read-write, and saved as the
// entry's position under the node's name. Adding a mode is adding a row.
struct ModeSettingRow {
    const char* node;        // the enumeration node, also the name its position is saved under
    int32_t key;             // its key in the settings list
    const char* shown_name;  // what the host's settings page shows
};

// In the order the settings list offers them.
inline constexpr std::array<ModeSettingRow, 6> kModeSettingRows{{
    {"AcquisitionFrameRateRaw", 2, "Frame Rate"},
    {"PresetShutter", 5, "Preset Shutter"},
    {"ShutterMode", 4, "Shutter Mode"},
    {"ExposureMode", 3, "Exposure Mode"},
    {"Smearless", 7, "Smearless"},
    {"Accumulation", 6, "Accumulation"},
}};

// Adds the choices of an enumeration node to the setting of the key, each entry's display name
// written to the debug output as it is offered.
void OfferNodeChoices(tvn::settings::FeatureNode& node, CSettingsStruct& list, int32_t key,
                      bool writable_entries_only);

// One row of the table over the camera's nodes and the card's settings store.
class ModeSetting final : public CGetSetSettings {
public:
    ModeSetting(const ModeSettingRow& row, const tvn::settings::FeatureSource& nodes,
                SettingsStore& store)
        : row_(row), nodes_(nodes), store_(store) {}

    const ModeSettingRow& row() const { return row_; }
    // Adds the setting and its choices to the list when the camera's node is read-write.
    void Offer(CSettingsStruct& list);
    // The position of the node's current entry; 0 when none matches or there is no node.
    int32_t GetSetting() override;
    // Writes the entry at the position and saves the position; a refusal is logged, not saved.
    void SetSetting(int32_t position) override;

private:
    const ModeSettingRow& row_;
    const tvn::settings::FeatureSource& nodes_;
    SettingsStore& store_;
};

// Every mode setting of the table, owned by the card.
class ModeSettings {
public:
    ModeSettings(const tvn::settings::FeatureSource& nodes, SettingsStore& store);

    // Offers each in the table's order.
    void OfferAll(CSettingsStruct& list);
    // The mode saved under `name`; null for a name no mode is saved under.
    ModeSetting* Named(std::string_view name);

private:
    template <size_t... Index>
    ModeSettings(const tvn::settings::FeatureSource& nodes, SettingsStore& store,
                 std::index_sequence<Index...>)
        : modes_{ModeSetting(kModeSettingRows[Index], nodes, store)...} {}

    std::array<ModeSetting, kModeSettingRows.size()> modes_;
};
