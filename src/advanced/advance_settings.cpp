// The advanced page's value operations: each finds its feature's node by the name the
// catalogue holds for the keys, every time, and saves what the camera took under that name.

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "settings/bounds.h"

using tvn::camera::LogPlainFormatted;
using tvn::camera::LogPrefixed;

namespace {

// Bound handed to each LogPlainFormatted call below, covering the fixed wording and the feature
// name together.
constexpr size_t kMessageSize = 512;
// Room for 255 narrow characters and the terminating zero. GetFeatureNames cuts a longer name to
// that, and the cut text is then what FindNode gets.
constexpr size_t kFeatureNameSize = 256;
constexpr uint32_t kBoolTextSize = 50;
constexpr const char kWriteFailed[] = "Error=================";
// The floating-point setter's message has one blank more.
constexpr const char kDoubleWriteFailed[] = "Error =================";

}  // namespace

// The node name the catalogue holds for the keys; nullopt for keys it does not hold.
std::optional<std::string> CJAICard::AdvanceFeatureName(int32_t group, int32_t feature) const {
    std::array<char, kFeatureNameSize> group_name{};
    std::array<char, kFeatureNameSize> feature_name{};
    // GetFeatureNames refuses a buffer of no size, so the group name needs a real buffer too,
    // although only the feature name is returned.
    if (!GetFeatureNames(group, feature, group_name.data(), group_name.size(), feature_name.data(),
                         feature_name.size())) {
        return std::nullopt;
    }
    return std::string(feature_name.data());
}

// Asks the camera for the node's access mode on every call. Write-only counts as writable, so a
// feature that cannot be read may still be set. A node refused for its mode leaves last_result_ at
// J_OK; only a failed query leaves an error there.
bool CJAICard::IsWritable(J_NodeHandle node) {
    uint32_t mode = 0;
    last_result_ = J_Node_GetAccessMode(node, &mode);
    return last_result_ == J_OK && (mode == J_ACCESS_READ_WRITE || mode == J_ACCESS_WRITE_ONLY);
}

// Returns 0 for unknown keys, a missing node and a failed read alike, so a caller cannot tell
// these from a real 0 by the return value. Unknown keys return before any camera call.
int32_t CJAICard::GetAdvanceSettingsIntegerValue(int32_t group, int32_t feature) {
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return 0;
    LogPlainFormatted(kMessageSize, "GetAdvanceSettingsIntegerValue %s", name->c_str());
    const J_NodeHandle node = FindNode(name->c_str());
    if (node == nullptr) return 0;
    int64_t value = 0;
    last_result_ = J_Node_GetValueInt64(node, 0, &value);
    if (last_result_ != J_OK) return 0;
    LogPlainFormatted(kMessageSize, "GetAdvanceSettingsIntegerValue %s,ok", name->c_str());
    // Keeps the low 32 bits of the camera's 64-bit value: 4294967295 comes back as -1, and
    // 4294967296 as 0.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

double CJAICard::GetAdvanceSettingsDoubleValue(int32_t group, int32_t feature) {
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return 0.0;
    LogPlainFormatted(kMessageSize, "GetAdvanceSettingsDoubleValue %s", name->c_str());
    const J_NodeHandle node = FindNode(name->c_str());
    if (node == nullptr) return 0.0;
    double value = 0.0;
    last_result_ = J_Node_GetValueDouble(node, 0, &value);
    if (last_result_ != J_OK) return 0.0;
    LogPlainFormatted(kMessageSize, "GetAdvanceSettingsDoubleValue %s,ok", name->c_str());
    return value;
}

// Unknown keys, a missing node or one that is not writable end the call before anything is written
// or passed on for saving.
void CJAICard::SetAdvanceSettingsIntegerValue(int32_t group, int32_t feature, int32_t value) {
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return;
    LogPlainFormatted(kMessageSize, "GetAdvanceSettingsIntegerValue %s", name->c_str());
    const J_NodeHandle node = FindNode(name->c_str());
    if (node == nullptr || !IsWritable(node)) return;
    // The write is an argument, so it has run before FinishFeatureWrite starts and receives its
    // result. The camera gets the sign-extended value, the other side its 32-bit pattern: -1 goes
    // out as -1 and is passed on as 4294967295.
    FinishFeatureWrite(J_Node_SetValueInt64(node, 0, int64_t{value}), *name, kWriteFailed,
                       static_cast<uint32_t>(value), SavedForm::kInteger);
}

void CJAICard::SetAdvanceSettingsDoubleValue(int32_t group, int32_t feature, double value) {
    // Saved truncated toward zero: a value no 64-bit integer holds could not be restored.
    if (!tvn::settings::IsSavableDouble(value)) return;
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return;
    const J_NodeHandle node = FindNode(name->c_str());
    if (node == nullptr || !IsWritable(node)) return;
    // The camera gets the full value and only the number passed on loses its fraction: 2.9 becomes
    // 2, and -2.9 becomes -2, held as 4294967294. The range check at the top must stay ahead of
    // this cast, because converting a double that int64_t cannot hold is undefined.
    FinishFeatureWrite(J_Node_SetValueDouble(node, 0, value), *name, kDoubleWriteFailed,
                       static_cast<uint32_t>(static_cast<int64_t>(value)), SavedForm::kOther);
}

void CJAICard::SetAdvanceSettingsBoolValue(int32_t group, int32_t feature, bool value) {
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return;
    const J_NodeHandle node = FindNode(name->c_str());
    if (node == nullptr || !IsWritable(node)) return;
    // A boolean node is written through the integer call as 1 or 0, while
    // GetAdvanceSettingsBoolValue reads it back as text.
    FinishFeatureWrite(J_Node_SetValueInt64(node, 0, value ? 1 : 0), *name, kWriteFailed,
                       value ? 1 : 0, SavedForm::kOther);
}

// Returns the position of the current entry, not its value: it reads the node's value, then walks
// the entries until one carries the same value. With entry values 1, 4 and 8 and a current value
// of 4, the result is 1. The first match wins. Failure also gives 0, and only the log line tells
// it from the first entry.
int32_t CJAICard::GetAdvanceSettingsEnumValue(int32_t group, int32_t feature) {
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return 0;
    LogPlainFormatted(kMessageSize, "GetAdvanceSettingsEnumValue %s", name->c_str());
    const J_NodeHandle node = FindNode(name->c_str());
    if (node != nullptr) {
        int64_t current = 0;
        last_result_ = J_Node_GetValueInt64(node, 0, &current);
        // Kept apart because the count query on the next lines overwrites last_result_.
        const bool has_current = last_result_ == J_OK;
        uint32_t count = 0;
        last_result_ = J_Node_GetNumOfEnumEntries(node, &count);
        // A count of 0 skips the loop, so either failed read ends at the Failed message below
        // instead of matching against the initial 0 in current.
        if (last_result_ != J_OK || !has_current) count = 0;
        for (uint32_t i = 0; i < count; ++i) {
            J_NodeHandle entry = nullptr;
            int64_t entry_value = 0;
            // An entry that cannot be read matches nothing, not even a current value of 0.
            if (J_Node_GetEnumEntryByIndex(node, i, &entry) == J_OK &&
                J_Node_GetEnumEntryValue(entry, &entry_value) == J_OK && entry_value == current) {
                LogPlainFormatted(kMessageSize, "GetAdvanceSettingsEnumValue %s,ok", name->c_str());
                return static_cast<int32_t>(i);
            }
        }
    }
    LogPlainFormatted(kMessageSize, "GetAdvanceSettingsEnumValue %s,Failed", name->c_str());
    return 0;
}

// The index is an entry position, as GetAdvanceSettingsEnumValue returns it. Unlike the other
// setters, this one reports a missing node through its finishing call instead of returning
// silently.
void CJAICard::SetAdvanceSettingsEnumValue(int32_t group, int32_t feature, int32_t index) {
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return;
    const J_NodeHandle node = FindNode(name->c_str());
    // A node the camera does not know fails with the look-up's result.
    FinishChoiceWrite(node != nullptr ? WriteChoice(node, index) : last_result_, *name, index);
}

bool CJAICard::GetAdvanceSettingsBoolValue(int32_t group, int32_t feature) {
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return false;
    LogPlainFormatted(kMessageSize, "GetAdvanceSettingsBoolValue %s", name->c_str());
    const J_NodeHandle node = FindNode(name->c_str());
    if (node == nullptr) return false;
    std::array<char, kBoolTextSize> text{};
    // Passed by pointer with the buffer's capacity in it, so it must match the size of the array
    // above.
    uint32_t size = kBoolTextSize;
    last_result_ = J_Node_GetValueString(node, 0, text.data(), &size);
    if (last_result_ != J_OK) {
        LogPlainFormatted(kMessageSize, "Fail to Set Bool Value %d", last_result_);
        return false;
    }
    // Guarantees a terminator for strtol even if the camera's text fills all 50 bytes.
    text.back() = '\0';
    // Decimal, as the camera reports a boolean; a text without digits reads as false.
    return std::strtol(text.data(), nullptr, 10) != 0;
}

// A command has no value, so nothing is passed on for saving; a failure is only logged and left in
// last_result_.
void CJAICard::ExecuteAdvanceSettingsCommand(int32_t group, int32_t feature) {
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return;
    const J_NodeHandle node = FindNode(name->c_str());
    if (node == nullptr || !IsWritable(node)) return;
    last_result_ = J_Node_ExecuteCommand(node);
    if (last_result_ != J_OK) LogPrefixed("Error=================%s", name->c_str());
}

// Applies the same test as the integer, floating-point, boolean and command operations. It queries
// the camera, so it changes last_result_ once the keys are known.
bool CJAICard::IsAdvanceSettingsWritable(int32_t group, int32_t feature) {
    const std::optional<std::string> name = AdvanceFeatureName(group, feature);
    if (!name) return false;
    const J_NodeHandle node = FindNode(name->c_str());
    return node != nullptr && IsWritable(node);
}
