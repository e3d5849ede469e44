#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "sdk/jai_factory.h"
#include "settings/settings_store.h"

// What follows a write of a feature by name, from the settings list, the adjustment list or the
// advanced page: the image geometry follows the camera first (a changed feature, binning say,
// can change the maximum size and the pixel format), then a refusal is logged, or the value is
// saved under the feature's name and under the fixed name that means the same.
class FeatureWrites {
public:
    FeatureWrites(SettingsStore& store, std::function<void()> follow_geometry)
        : store_(store), follow_geometry_(std::move(follow_geometry)) {}

    // A refusal is logged as `failure` followed by the name (prefixed).
    void Finish(J_Status written, const std::string& name, const char* failure, uint32_t saved,
                SettingsStore::SavedForm form);
    // An entry position: a refusal has the entry failure's plain message; the position is saved,
    // not the entry's value.
    void FinishChoice(J_Status written, const std::string& name, int32_t index);

private:
    SettingsStore& store_;
    std::function<void()> follow_geometry_;
};
