#include <algorithm>
#include <string>

#include "camera/camera_directory.h"
#include "camera/jai_card.h"

// The feature tree is not walked yet: an empty catalogue, and value operations that reach no
// camera node.

void CJAICard::BuildExtraFeatureList() {
    // Until the tree is walked, the extra features are the added features, by name, in the
    // order of their categories and of the AddFeature value.
    directory_.LoadAddedFeatures(*this);
    extra_features_.clear();
    for (const auto& [category, names] : added_features_) {
        for (const std::string& name : names) {
            if (std::find(extra_features_.begin(), extra_features_.end(), name) ==
                extra_features_.end()) {
                extra_features_.push_back(name);
            }
        }
    }
    directory_.ClearAddedFeatures(*this);
}

int32_t CJAICard::GetAdvanceSettingsIntegerValue(int32_t /*group*/, int32_t /*feature*/) {
    return 0;
}
void CJAICard::SetAdvanceSettingsIntegerValue(int32_t /*group*/, int32_t /*feature*/,
                                              int32_t /*value*/) {}
double CJAICard::GetAdvanceSettingsDoubleValue(int32_t /*group*/, int32_t /*feature*/) {
    return 0.0;
}
void CJAICard::SetAdvanceSettingsDoubleValue(int32_t /*group*/, int32_t /*feature*/,
                                             double /*value*/) {}
int32_t CJAICard::GetAdvanceSettingsEnumValue(int32_t /*group*/, int32_t /*feature*/) {
    return 0;
}
void CJAICard::SetAdvanceSettingsEnumValue(int32_t /*group*/, int32_t /*feature*/,
                                           int32_t /*index*/) {}
bool CJAICard::GetAdvanceSettingsBoolValue(int32_t /*group*/, int32_t /*feature*/) {
    return false;
}
void CJAICard::SetAdvanceSettingsBoolValue(int32_t /*group*/, int32_t /*feature*/, bool /*value*/) {
}
void CJAICard::ExecuteAdvanceSettingsCommand(int32_t /*group*/, int32_t /*feature*/) {}
bool CJAICard::IsAdvanceSettingsWritable(int32_t /*group*/, int32_t /*feature*/) {
    return false;
}
