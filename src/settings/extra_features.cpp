/*
 * Offers the camera features listed in names_ to the host and serves its reads and writes by key.
 * A key is the name's position plus kFirstExtraFeatureKey: OfferAll hands the keys out and Find
 * turns them back into nodes. Integers, floats and commands go to the adjustment list, booleans
 * and enumerations to the settings list, without an object of their own. Each later call looks its
 * node up afresh, so a key that finds none leaves the output alone, writes nothing or gives choice
 * 0.
 */
#include "settings/extra_features.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "platform/debug_log.h"
#include "platform/text.h"
#include "settings/bounds.h"
#include "settings/mode_settings.h"
#include "settings/settings_texts.h"

using tvn::platform::AnsiToUtf16;
using tvn::platform::LogPrefixed;
using tvn::settings::ClampBound;
using tvn::settings::FeatureNode;

namespace texts = tvn::settings::texts;

namespace {

constexpr uint32_t kDisplayNameSize = 512;

// The descriptor of one feature already looked up, by its node type.
void OfferIntegerFeature(CAdjustmentSupport& list, int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    // Only features that can be both read and written are offered; the integer and float setters
    // test this again at the time of the write.
    if (!name || !node.IsReadWrite()) return;
    const int64_t minimum = node.IntegerMinimum();
    const int64_t maximum = node.IntegerMaximum();
    // A range wider than 32 bits is narrowed for the host: 0 to 2^40 is offered as 0 to
    // 2147483647.
    list.AddIntegerAdjustment(key, AnsiToUtf16(*name), ClampBound(minimum), ClampBound(maximum), 0,
                              0, 0, 0, nullptr);
}

void OfferFloatFeature(CAdjustmentSupport& list, int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    if (!name || !node.IsReadWrite()) return;
    const double minimum = node.DoubleMinimum();
    const double maximum = node.DoubleMaximum();
    // The bounds are passed on as doubles, with no clamping.
    list.AddDoubleAdjustment(key, AnsiToUtf16(*name), minimum, maximum, 0, 0, 0, 0, nullptr);
}

void OfferCommandFeature(CAdjustmentSupport& list, int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    if (!name || !node.IsReadWrite()) return;
    // A command has no value, so it is listed as an integer adjustment with the range 0 to 0 and
    // the command flag set to 1.
    list.AddIntegerAdjustment(key, AnsiToUtf16(*name), 0, 0, 0, 0, 0, 1, nullptr);
}

void OfferBooleanFeature(CSettingsStruct& list, int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    if (!name || !node.IsReadWrite()) return;
    // The setting is added before its choices, which refer to it by key.
    list.AddSetting(AnsiToUtf16(*name), key, nullptr);
    list.AddChoice(key, texts::kTrueChoice, 1);
    list.AddChoice(key, texts::kFalseChoice, 0);
}

void OfferEnumerationFeature(CSettingsStruct& list, int32_t key, FeatureNode& node) {
    const std::optional<std::string> name = node.DisplayName(kDisplayNameSize);
    if (!name || !node.IsReadWrite()) return;
    list.AddSetting(AnsiToUtf16(*name), key, nullptr);
    OfferNodeChoices(node, list, key, true);
}

}  // namespace

void ExtraFeatures::OfferAll(CSettingsStruct& settings, CAdjustmentSupport& adjustments) {
    // Every name keeps its position's key, offered or not.
    const size_t last_key_position =
        static_cast<size_t>(std::numeric_limits<int32_t>::max() - kFirstExtraFeatureKey);
    // Keeps the last key within int32_t. With a first key of 21 the last usable position is
    // 2147483626, whose key is 2147483647; names beyond that are not offered.
    const size_t count = std::min(names_.size(), last_key_position + 1);
    for (size_t position = 0; position < count; ++position) {
        const int32_t key = kFirstExtraFeatureKey + static_cast<int32_t>(position);
        FeatureNode node = nodes_.FindNode(names_[position].c_str());
        // Skipping a name does not shift the others: if the second of three is not found, the keys
        // offered are 21 and 23.
        if (!node.found()) continue;
        const std::optional<uint32_t> type = node.Type();
        if (!type) continue;
        switch (*type) {
            case J_NODE_INTEGER:
                OfferIntegerFeature(adjustments, key, node);
                break;
            case J_NODE_ENUMERATION:
                OfferEnumerationFeature(settings, key, node);
                break;
            case J_NODE_FLOAT:
                OfferFloatFeature(adjustments, key, node);
                break;
            case J_NODE_BOOLEAN:
                OfferBooleanFeature(settings, key, node);
                break;
            case J_NODE_COMMAND:
                OfferCommandFeature(adjustments, key, node);
                break;
            // Nodes of any other type are not offered, yet their position's key stays used up.
            default:
                break;
        }
    }
}

// Sets name whenever the key lies in the list, even if the camera has no such node, and leaves it
// alone otherwise. Callers therefore test found() before they use it. It points into names_ and is
// not a copy.
FeatureNode ExtraFeatures::Find(int32_t key, const std::string** name) const {
    // Keys below 21, negative ones included, and keys past the list name no feature.
    if (key < kFirstExtraFeatureKey) return FeatureNode(nullptr);
    // Cannot go negative after the test above, so the cast to an unsigned type keeps the position.
    const auto position = static_cast<size_t>(key - kFirstExtraFeatureKey);
    if (position >= names_.size()) return FeatureNode(nullptr);
    *name = &names_[position];
    return nodes_.FindNode((*name)->c_str());
}

void ExtraFeatures::GetInt(int32_t key, int32_t* value) {
    const std::string* name = nullptr;
    FeatureNode node = Find(key, &name);
    if (!node.found()) return;
    // A failed read leaves the caller's value as it was. A wider number is cut to its low 32 bits,
    // not clamped like the bounds: 2^32 + 5 reads as 5.
    if (const std::optional<int64_t> read = node.ReadInteger()) {
        *value = static_cast<int32_t>(static_cast<uint32_t>(*read));
    }
}

void ExtraFeatures::GetDouble(int32_t key, double* value) {
    const std::string* name = nullptr;
    FeatureNode node = Find(key, &name);
    if (!node.found()) return;
    if (const std::optional<double> read = node.ReadDouble()) *value = *read;
}

void ExtraFeatures::SetInt(int32_t key, int32_t value) {
    const std::string* name = nullptr;
    FeatureNode node = Find(key, &name);
    if (!node.found() || !node.IsReadWrite()) return;
    // The value is handed on as its 32-bit pattern, so -1 becomes 4294967295; the form kInteger
    // goes along with it.
    writes_.Finish(node.WriteInteger(int64_t{value}), *name, texts::kWriteFailed,
                   static_cast<uint32_t>(value), SettingsStore::SavedForm::kInteger);
}

void ExtraFeatures::SetDouble(int32_t key, double value) {
    // The saved value is the double truncated toward zero: one that is not a number, or that
    // no 64-bit integer holds, could be neither saved nor restored.
    if (!tvn::settings::IsSavableDouble(value)) return;
    const std::string* name = nullptr;
    FeatureNode node = Find(key, &name);
    if (!node.found() || !node.IsReadWrite()) return;
    // The range check above is what makes the conversion to int64_t defined. The node gets the
    // full value, while Finish gets the low 32 bits of the truncated one: -2.7 becomes -2 and is
    // passed as 4294967294.
    writes_.Finish(node.WriteDouble(value), *name, texts::kWriteFailed,
                   static_cast<uint32_t>(static_cast<int64_t>(value)),
                   SettingsStore::SavedForm::kOther);
}

void ExtraFeatures::Execute(int32_t key) {
    const std::string* name = nullptr;
    FeatureNode node = Find(key, &name);
    if (!node.found() || !node.IsReadWrite()) return;
    // There is no value to hand to writes_, so a failure is just logged under the feature's name.
    if (node.Execute() != J_OK) LogPrefixed(texts::kCommandFailed, name->c_str());
}

// Gives 0 when the key finds no node, which is also the value of a boolean's False choice.
int32_t ExtraFeatures::GetChoice(int32_t key) {
    const std::string* name = nullptr;
    FeatureNode node = Find(key, &name);
    return node.found() ? node.CurrentChoice() : 0;
}

void ExtraFeatures::SetChoice(int32_t key, int32_t index) {
    const std::string* name = nullptr;
    FeatureNode node = Find(key, &name);
    if (!node.found()) return;
    writes_.FinishChoice(node.WriteChoice(index), *name, index);
}
