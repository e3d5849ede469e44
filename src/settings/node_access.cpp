// The card's extra features by key, and what follows a feature write by name.

#include <optional>
#include <string>

#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "platform/text.h"
#include "settings/feature_node.h"

using tvn::settings::FeatureNode;

FeatureNode CJAICard::FindExtraFeature(int32_t key, const std::string** name) const {
    // Keys below 21, negative ones included, and keys past the list name no feature.
    if (key < kFirstExtraFeatureKey) return FeatureNode(nullptr);
    const auto position = static_cast<size_t>(key - kFirstExtraFeatureKey);
    if (position >= extra_features_.size()) return FeatureNode(nullptr);
    *name = &extra_features_[position];
    return FindNode((*name)->c_str());
}

void CJAICard::FinishFeatureWrite(J_Status written, const std::string& name, const char* failure,
                                  uint32_t saved, SavedForm form) {
    // A changed feature (binning, for example) can change the maximum size and the pixel format.
    RefreshImageGeometry();
    if (written != J_OK) {
        tvn::camera::LogPrefixed("%s%s", failure, name.c_str());
        return;
    }
    SaveFeatureValue(saved, name, form);
}

void CJAICard::FinishChoiceWrite(J_Status written, const std::string& name, int32_t index) {
    constexpr size_t kMessageSize = 512;
    RefreshImageGeometry();
    if (written != J_OK) {
        tvn::camera::LogPlainFormatted(kMessageSize, "JAI - GigE %s Set %d Error :%d", name.c_str(),
                                       index, written);
        return;
    }
    // The index is saved, not the entry's value.
    SaveFeatureValue(static_cast<uint32_t>(index), name, SavedForm::kEntryPosition);
}
