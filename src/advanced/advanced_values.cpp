// The advanced page's value operations: each finds its feature's node by the name the
// catalogue holds for the keys, every time, and saves what the camera took under that name.

#include "advanced/advanced_values.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "advanced/advanced_texts.h"
#include "platform/debug_log.h"
#include "settings/bounds.h"
#include "settings/feature_node.h"
#include "settings/settings_texts.h"

using tvn::platform::LogPlainFormatted;
using tvn::platform::LogPrefixed;
using tvn::settings::FeatureNode;

namespace texts = tvn::advanced::texts;
namespace settings_texts = tvn::settings::texts;

namespace {

// Goes with each plain formatted log call below as its size argument.
constexpr size_t kMessageSize = 512;
constexpr size_t kFeatureNameSize = 256;
constexpr uint32_t kBoolTextSize = 50;
// The floating-point setter's message has one blank more.

}  // namespace

// The catalogue hands out the group's and the feature's names together, so both buffers are needed
// although only the feature's name is kept. It is copied into a string because the arrays end with
// this call. Callers return on nullopt before they touch a node or write a log line.
std::optional<std::string> AdvancedValues::FeatureName(int32_t group, int32_t feature) const {
    std::array<char, kFeatureNameSize> group_name{};
    std::array<char, kFeatureNameSize> feature_name{};
    if (!catalogue_.GetFeatureNames(group, feature, group_name.data(), group_name.size(),
                                    feature_name.data(), feature_name.size())) {
        return std::nullopt;
    }
    return std::string(feature_name.data());
}

// Returns 0 for unknown keys, a missing node and a failed read alike, so the result cannot be told
// from a real 0. Only the second log line shows that the value came from the camera.
int32_t AdvancedValues::GetAdvanceSettingsIntegerValue(int32_t group, int32_t feature) {
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return 0;
    LogPlainFormatted(kMessageSize, texts::kReadInteger, name->c_str());
    FeatureNode node = nodes_.FindNode(name->c_str());
    if (!node.found()) return 0;
    const std::optional<int64_t> value = node.ReadInteger();
    if (!value) return 0;
    LogPlainFormatted(kMessageSize, texts::kIntegerRead, name->c_str());
    // Keeps the low 32 bits of the camera's 64-bit value: 4294967295 is returned as -1 and
    // 4294967296 as 0.
    return static_cast<int32_t>(static_cast<uint32_t>(*value));
}

// Follows the same steps as the integer read, but the value is returned at full width. A 0.0 may
// also mean that a step failed.
double AdvancedValues::GetAdvanceSettingsDoubleValue(int32_t group, int32_t feature) {
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return 0.0;
    LogPlainFormatted(kMessageSize, texts::kReadDouble, name->c_str());
    FeatureNode node = nodes_.FindNode(name->c_str());
    if (!node.found()) return 0.0;
    const std::optional<double> value = node.ReadDouble();
    if (!value) return 0.0;
    LogPlainFormatted(kMessageSize, texts::kDoubleRead, name->c_str());
    return *value;
}

void AdvancedValues::SetAdvanceSettingsIntegerValue(int32_t group, int32_t feature, int32_t value) {
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return;
    LogPlainFormatted(kMessageSize, texts::kReadInteger, name->c_str());
    FeatureNode node = nodes_.FindNode(name->c_str());
    // A missing or unwritable node ends the call here, so nothing is passed to the write helper
    // and no failure is reported.
    if (!node.found() || !node.IsWritable()) return;
    // The write runs while the arguments are evaluated, so Finish receives its result. The camera
    // gets the sign-extended value, the helper the same 32 bits unsigned: -1 is written as -1 and
    // passed on as 4294967295.
    writes_.Finish(node.WriteInteger(int64_t{value}), *name, settings_texts::kWriteFailed,
                   static_cast<uint32_t>(value), SettingsStore::SavedForm::kInteger);
}

void AdvancedValues::SetAdvanceSettingsDoubleValue(int32_t group, int32_t feature, double value) {
    // Saved truncated toward zero: a value no 64-bit integer holds could not be restored.
    if (!tvn::settings::IsSavableDouble(value)) return;
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return;
    FeatureNode node = nodes_.FindNode(name->c_str());
    if (!node.found() || !node.IsWritable()) return;
    // The camera gets the exact double, while the value handed on for saving is truncated and cut
    // to its low 32 bits: 2.75 becomes 2, and -1.5 becomes -1 and then 4294967295.
    writes_.Finish(node.WriteDouble(value), *name, texts::kDoubleWriteFailed,
                   static_cast<uint32_t>(static_cast<int64_t>(value)),
                   SettingsStore::SavedForm::kOther);
}

// The boolean goes to the node as the integer 1 or 0, and the same number is handed on for saving.
void AdvancedValues::SetAdvanceSettingsBoolValue(int32_t group, int32_t feature, bool value) {
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return;
    FeatureNode node = nodes_.FindNode(name->c_str());
    if (!node.found() || !node.IsWritable()) return;
    writes_.Finish(node.WriteInteger(value ? 1 : 0), *name, settings_texts::kWriteFailed,
                   value ? 1 : 0, SettingsStore::SavedForm::kOther);
}

// Returns the position of the current entry in the node's list, not the entry's value: with entry
// values 0, 4 and 8 and a current value of 4 the result is 1. A failure returns 0, which is also
// the first position, so only the log line tells them apart.
int32_t AdvancedValues::GetAdvanceSettingsEnumValue(int32_t group, int32_t feature) {
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return 0;
    LogPlainFormatted(kMessageSize, texts::kReadChoice, name->c_str());
    FeatureNode node = nodes_.FindNode(name->c_str());
    if (node.found()) {
        const std::optional<int64_t> current = node.ReadInteger();
        uint32_t count = 0;
        // A count of 0 skips the loop. That also protects the use of *current inside it, which is
        // valid only when the read succeeded.
        if (J_Node_GetNumOfEnumEntries(node.handle(), &count) != J_OK || !current) count = 0;
        for (uint32_t i = 0; i < count; ++i) {
            J_NodeHandle entry = nullptr;
            int64_t entry_value = 0;
            // An entry that cannot be read matches nothing, not even a current value of 0.
            if (J_Node_GetEnumEntryByIndex(node.handle(), i, &entry) == J_OK &&
                J_Node_GetEnumEntryValue(entry, &entry_value) == J_OK && entry_value == *current) {
                LogPlainFormatted(kMessageSize, texts::kChoiceRead, name->c_str());
                return static_cast<int32_t>(i);
            }
        }
    }
    // Reached when the node is missing, when its value or entry count cannot be read, and when no
    // entry matches.
    LogPlainFormatted(kMessageSize, texts::kChoiceNotRead, name->c_str());
    return 0;
}

// Takes an entry's position, as the matching read returns it. There is no check for writability
// here: a refused write reaches FinishChoice as a failed result, as a failed look-up does.
void AdvancedValues::SetAdvanceSettingsEnumValue(int32_t group, int32_t feature, int32_t index) {
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return;
    FeatureNode node = nodes_.FindNode(name->c_str());
    // A node the camera does not know fails with the look-up's result.
    writes_.FinishChoice(node.found() ? node.WriteChoice(index) : node.result(), *name, index);
}

// Reads the node as text and not as an integer, then parses it: "1" gives true and "0" gives
// false. Unknown keys, a missing node and a failed read all give false.
bool AdvancedValues::GetAdvanceSettingsBoolValue(int32_t group, int32_t feature) {
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return false;
    LogPlainFormatted(kMessageSize, texts::kReadBoolean, name->c_str());
    FeatureNode node = nodes_.FindNode(name->c_str());
    if (!node.found()) return false;
    const std::optional<std::string> text = node.ReadText(kBoolTextSize);
    if (!text) {
        // This text takes a number, so it is filled with the node's result and not with the
        // feature's name.
        LogPlainFormatted(kMessageSize, texts::kBooleanWriteFailed, node.result());
        return false;
    }
    // Decimal, as the camera reports a boolean; a text without digits reads as false.
    return std::strtol(text->c_str(), nullptr, 10) != 0;
}

// A command has no value, so nothing is saved. A missing or unwritable node is passed over
// silently, and only a failed execution is logged.
void AdvancedValues::ExecuteAdvanceSettingsCommand(int32_t group, int32_t feature) {
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return;
    FeatureNode node = nodes_.FindNode(name->c_str());
    if (!node.found() || !node.IsWritable()) return;
    if (node.Execute() != J_OK) LogPrefixed(settings_texts::kCommandFailed, name->c_str());
}

// The node is looked up on each call and no answer is kept, so a caller should ask again after the
// camera's state may have changed.
bool AdvancedValues::IsAdvanceSettingsWritable(int32_t group, int32_t feature) {
    const std::optional<std::string> name = FeatureName(group, feature);
    if (!name) return false;
    FeatureNode node = nodes_.FindNode(name->c_str());
    return node.found() && node.IsWritable();
}
