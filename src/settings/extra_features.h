#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/adjustment_support.h"
#include "settings/feature_node.h"
#include "settings/feature_writes.h"
#include "settings/settings_struct.h"

// The extra features picked when a camera is opened, each under key 21 + its position in the
// list: offered by node type (enumerations and booleans as settings, integers, floats and
// commands as adjustments) and read and written by key, each access finding its node by name.
class ExtraFeatures {
public:
    ExtraFeatures(const tvn::settings::FeatureSource& nodes, FeatureWrites& writes)
        : nodes_(nodes), writes_(writes) {}

    void Assign(std::vector<std::string> names) { names_ = std::move(names); }
    const std::vector<std::string>& names() const { return names_; }

    // Offers every feature of a known node type; every name keeps its position's key.
    void OfferAll(CSettingsStruct& settings, CAdjustmentSupport& adjustments);

    // A key that names no feature, or a node that cannot be found or read, leaves `value` alone.
    void GetInt(int32_t key, int32_t* value);
    void GetDouble(int32_t key, double* value);
    // The writes reach read-write nodes only.
    void SetInt(int32_t key, int32_t value);
    // A value no 64-bit integer holds is neither written nor saved.
    void SetDouble(int32_t key, double value);
    void Execute(int32_t key);
    int32_t GetChoice(int32_t key);
    void SetChoice(int32_t key, int32_t index);

private:
    // The feature of the key and its name; not found() for a key that names none.
    tvn::settings::FeatureNode Find(int32_t key, const std::string** name) const;

    const tvn::settings::FeatureSource& nodes_;
    FeatureWrites& writes_;
    std::vector<std::string> names_;
};
