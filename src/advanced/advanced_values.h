#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "advanced/advance_settings_struct.h"
#include "settings/feature_node.h"
#include "settings/feature_writes.h"

// The advanced page's value operations. Each finds its feature's node by the name the catalogue
// holds for the group and feature keys, every time, and what the camera took is saved under
// that name (FeatureWrites). Keys the catalogue does not hold do nothing and read 0.
class AdvancedValues {
public:
    AdvancedValues(const tvn::settings::FeatureSource& nodes,
                   const CAdvanceSettingsStruct& catalogue, FeatureWrites& writes)
        : nodes_(nodes), catalogue_(catalogue), writes_(writes) {}

    int32_t GetAdvanceSettingsIntegerValue(int32_t group, int32_t feature);
    void SetAdvanceSettingsIntegerValue(int32_t group, int32_t feature, int32_t value);
    double GetAdvanceSettingsDoubleValue(int32_t group, int32_t feature);
    // A value no 64-bit integer holds is neither written nor saved.
    void SetAdvanceSettingsDoubleValue(int32_t group, int32_t feature, double value);
    int32_t GetAdvanceSettingsEnumValue(int32_t group, int32_t feature);
    void SetAdvanceSettingsEnumValue(int32_t group, int32_t feature, int32_t index);
    bool GetAdvanceSettingsBoolValue(int32_t group, int32_t feature);
    void SetAdvanceSettingsBoolValue(int32_t group, int32_t feature, bool value);
    void ExecuteAdvanceSettingsCommand(int32_t group, int32_t feature);
    // Read-write or write-only.
    bool IsAdvanceSettingsWritable(int32_t group, int32_t feature);

private:
    // The node name the catalogue holds for the keys; nullopt for keys it does not hold.
    std::optional<std::string> FeatureName(int32_t group, int32_t feature) const;

    const tvn::settings::FeatureSource& nodes_;
    const CAdvanceSettingsStruct& catalogue_;
    FeatureWrites& writes_;
};
