// The descriptors of the extra features: each is offered by its node type, under key 21 plus
// its position in the extra-feature list.

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "camera/jai_card.h"
#include "platform/text.h"
#include "settings/bounds.h"
#include "settings/feature_node.h"
#include "settings/settings_texts.h"

using tvn::platform::AnsiToUtf16;
using tvn::settings::ClampBound;
using tvn::settings::FeatureNode;

namespace {

constexpr uint32_t kDisplayNameSize = 512;

}  // namespace

void CJAICard::OfferIntegerFeature(int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    if (!name || !node.IsReadWrite()) return;
    const int64_t minimum = node.IntegerMinimum();
    const int64_t maximum = node.IntegerMaximum();
    AddIntegerAdjustment(key, AnsiToUtf16(*name), ClampBound(minimum), ClampBound(maximum), 0, 0, 0,
                         0, nullptr);
}

void CJAICard::OfferFloatFeature(int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    if (!name || !node.IsReadWrite()) return;
    const double minimum = node.DoubleMinimum();
    const double maximum = node.DoubleMaximum();
    AddDoubleAdjustment(key, AnsiToUtf16(*name), minimum, maximum, 0, 0, 0, 0, nullptr);
}

void CJAICard::OfferCommandFeature(int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    if (!name || !node.IsReadWrite()) return;
    AddIntegerAdjustment(key, AnsiToUtf16(*name), 0, 0, 0, 0, 0, 1, nullptr);
}

void CJAICard::OfferBooleanFeature(int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    if (!name || !node.IsReadWrite()) return;
    AddSetting(AnsiToUtf16(*name), key, nullptr);
    AddChoice(key, tvn::settings::texts::kTrueChoice, 1);
    AddChoice(key, tvn::settings::texts::kFalseChoice, 0);
}

void CJAICard::OfferEnumerationFeature(int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    if (!name || !node.IsReadWrite()) return;
    AddSetting(AnsiToUtf16(*name), key, nullptr);
    OfferChoices(node, key, true);
}

void CJAICard::OfferExtraFeatures() {
    // Every name keeps its position's key, offered or not.
    const size_t last_key_position =
        static_cast<size_t>(std::numeric_limits<int32_t>::max() - kFirstExtraFeatureKey);
    const size_t count = std::min(extra_features_.size(), last_key_position + 1);
    for (size_t position = 0; position < count; ++position) {
        const int32_t key = kFirstExtraFeatureKey + static_cast<int32_t>(position);
        FeatureNode node = FindNode(extra_features_[position].c_str());
        if (!node.found()) continue;
        const std::optional<uint32_t> type = node.Type();
        if (!type) continue;
        switch (*type) {
            case J_NODE_INTEGER:
                OfferIntegerFeature(key, node);
                break;
            case J_NODE_ENUMERATION:
                OfferEnumerationFeature(key, node);
                break;
            case J_NODE_FLOAT:
                OfferFloatFeature(key, node);
                break;
            case J_NODE_BOOLEAN:
                OfferBooleanFeature(key, node);
                break;
            case J_NODE_COMMAND:
                OfferCommandFeature(key, node);
                break;
            default:
                break;
        }
    }
}
