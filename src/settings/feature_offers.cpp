// The descriptors of the extra features: each is offered by its node type, under key 21 plus
// its position in the extra-feature list.

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "camera/jai_card.h"
#include "platform/text.h"
#include "settings/bounds.h"

using tvn::platform::AnsiToUtf16;
using tvn::settings::ClampBound;

namespace {

constexpr uint32_t kDisplayNameSize = 512;

}  // namespace

// A feature without a readable display name, or one that is not read-write, is left out of the
// list. The null adjustment object is what makes Dispatch send later calls on this key to
// GetFeatureInt and SetFeatureInt.
void CJAICard::OfferIntegerFeature(int32_t key, J_NodeHandle node) {
    const std::optional<std::string> name = ReadDisplayName(node, kDisplayNameSize);
    if (!name || !IsReadWrite(node)) return;
    int64_t minimum = 0;
    int64_t maximum = 0;
    // A failed query sets its bound to 0 and the feature is still offered.
    if (J_Node_GetMinInt64(node, &minimum) != J_OK) minimum = 0;
    if (J_Node_GetMaxInt64(node, &maximum) != J_OK) maximum = 0;
    // A node range of 0 to 4294967295 is offered as 0 to 2147483647.
    AddIntegerAdjustment(key, AnsiToUtf16(*name), ClampBound(minimum), ClampBound(maximum), 0, 0, 0,
                         0, nullptr);
}

void CJAICard::OfferFloatFeature(int32_t key, J_NodeHandle node) {
    const std::optional<std::string> name = ReadDisplayName(node, kDisplayNameSize);
    if (!name || !IsReadWrite(node)) return;
    double minimum = 0.0;
    double maximum = 0.0;
    if (J_Node_GetMinDouble(node, &minimum) != J_OK) minimum = 0.0;
    // Double bounds go to the host as the node gives them, without the clamping that integer
    // bounds need.
    if (J_Node_GetMaxDouble(node, &maximum) != J_OK) maximum = 0.0;
    AddDoubleAdjustment(key, AnsiToUtf16(*name), minimum, maximum, 0, 0, 0, 0, nullptr);
}

void CJAICard::OfferCommandFeature(int32_t key, J_NodeHandle node) {
    const std::optional<std::string> name = ReadDisplayName(node, kDisplayNameSize);
    if (!name || !IsReadWrite(node)) return;
    // A command is listed as an integer entry with both bounds 0; the 1 is its command flag.
    AddIntegerAdjustment(key, AnsiToUtf16(*name), 0, 0, 0, 0, 0, 1, nullptr);
}

void CJAICard::OfferBooleanFeature(int32_t key, J_NodeHandle node) {
    const std::optional<std::string> name = ReadDisplayName(node, kDisplayNameSize);
    if (!name || !IsReadWrite(node)) return;
    // Boolean features join the settings with two choices, not the adjustments, so FindAdjustment
    // does not find their keys.
    AddSetting(AnsiToUtf16(*name), key, nullptr);
    AddChoice(key, u"True", 1);
    AddChoice(key, u"False", 0);
}

void CJAICard::OfferEnumerationFeature(int32_t key, J_NodeHandle node) {
    const std::optional<std::string> name = ReadDisplayName(node, kDisplayNameSize);
    if (!name || !IsReadWrite(node)) return;
    AddSetting(AnsiToUtf16(*name), key, nullptr);
    OfferChoices(node, key, true);
}

// Must run after OfferFixedAdjustments, which clears the whole adjustment list and would drop the
// entries added here.
void CJAICard::OfferExtraFeatures() {
    // Every name keeps its position's key, offered or not.
    const size_t last_key_position =
        static_cast<size_t>(std::numeric_limits<int32_t>::max() - kFirstExtraFeatureKey);
    // Caps the loop so that the key sum below cannot overflow: with a first key of 21 the last
    // usable position is 2147483626, whose key is the largest int32_t.
    const size_t count = std::min(extra_features_.size(), last_key_position + 1);
    for (size_t position = 0; position < count; ++position) {
        // The key depends on the position alone: position 3 has key 24 even if position 2 was
        // skipped.
        const int32_t key = kFirstExtraFeatureKey + static_cast<int32_t>(position);
        const J_NodeHandle node = FindNode(extra_features_[position].c_str());
        if (node == nullptr) continue;
        uint32_t type = 0;
        last_result_ = J_Node_GetType(node, &type);
        if (last_result_ != J_OK) continue;
        switch (type) {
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
            // Nodes of other types are not offered, but their keys stay reserved.
            default:
                break;
        }
    }
}
