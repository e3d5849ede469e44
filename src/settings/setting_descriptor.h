#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CGetSetSettings;
class CAdjustment;

// How settings and adjustments are listed to the host. Keys 0 to 7 name the fixed settings,
// keys below 21 the fixed adjustments, and 21 + i the extra feature at position i of the card's
// extra-feature list.
inline constexpr int32_t kFirstExtraFeatureKey = 21;

struct SettingChoice {
    int32_t value = 0;
    std::u16string name;
};

struct SettingDescriptor {
    int32_t key = 0;
    std::u16string name;
    // Serves get and set; null: the card's feature choice operations serve the key.
    CGetSetSettings* setting = nullptr;
    std::vector<SettingChoice> choices;
};

struct AdjustmentDescriptor {
    int32_t key = 0;
    std::u16string name;
    int32_t minimum = 0;
    int32_t maximum = 0;
    double minimum_double = 0.0;
    double maximum_double = 0.0;
    int32_t attribute2 = 0;
    int32_t attribute3 = 0;
    int32_t command_flag = 0;
    int32_t integer_flag = 0;
    int32_t attribute1 = 0;
    // Serves the values; null: the card's feature operations serve the key.
    CAdjustment* adjustment = nullptr;
};
