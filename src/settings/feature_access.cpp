// The card's feature operations on the extra features, addressed by key.

#include <string>

#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "settings/bounds.h"

using tvn::camera::LogPrefixed;

namespace {

constexpr const char kWriteFailed[] = "Error=================";

}  // namespace

// Leaves the output untouched when the node is missing or the read fails, relying on
// GetAdjustmentInt having stored 0 already.
void CJAICard::GetFeatureInt(int32_t key, int32_t* value) {
    const std::string* name = nullptr;
    const J_NodeHandle node = FindExtraFeature(key, &name);
    if (node == nullptr) return;
    int64_t read = 0;
    last_result_ = J_Node_GetValueInt64(node, 0, &read);
    // Keeps the low 32 bits of the node's value: 4294967295 is returned as -1.
    if (last_result_ == J_OK) *value = static_cast<int32_t>(static_cast<uint32_t>(read));
}

void CJAICard::GetFeatureDouble(int32_t key, double* value) {
    const std::string* name = nullptr;
    const J_NodeHandle node = FindExtraFeature(key, &name);
    if (node == nullptr) return;
    double read = 0.0;
    last_result_ = J_Node_GetValueDouble(node, 0, &read);
    if (last_result_ == J_OK) *value = read;
}

void CJAICard::SetFeatureInt(int32_t key, int32_t value) {
    const std::string* name = nullptr;
    const J_NodeHandle node = FindExtraFeature(key, &name);
    // The name starts as null and is dereferenced below, so FindExtraFeature must set it whenever
    // it returns a node.
    if (node == nullptr || !IsReadWrite(node)) return;
    FinishFeatureWrite(J_Node_SetValueInt64(node, 0, int64_t{value}), *name, kWriteFailed,
                       static_cast<uint32_t>(value), SavedForm::kInteger);
}

void CJAICard::SetFeatureDouble(int32_t key, double value) {
    // The saved value is the double truncated toward zero: one that is not a number, or that
    // no 64-bit integer holds, could be neither saved nor restored.
    if (!tvn::settings::IsSavableDouble(value)) return;
    const std::string* name = nullptr;
    const J_NodeHandle node = FindExtraFeature(key, &name);
    if (node == nullptr || !IsReadWrite(node)) return;
    // The node gets the full double, while the number to save is cut to an integer. The step
    // through int64_t keeps negative values defined: -2.7 becomes -2 and then 0xFFFFFFFE, whereas
    // casting -2.7 straight to uint32_t is undefined behaviour.
    FinishFeatureWrite(J_Node_SetValueDouble(node, 0, value), *name, kWriteFailed,
                       static_cast<uint32_t>(static_cast<int64_t>(value)), SavedForm::kOther);
}

// A command has no value, so nothing is saved here; a failure is logged with the feature's name.
void CJAICard::ExecuteFeature(int32_t key) {
    const std::string* name = nullptr;
    const J_NodeHandle node = FindExtraFeature(key, &name);
    if (node == nullptr || !IsReadWrite(node)) return;
    last_result_ = J_Node_ExecuteCommand(node);
    if (last_result_ != J_OK) LogPrefixed("Error=================%s", name->c_str());
}

// Returns 0 when the key has no node, which is also the number of a boolean feature's False
// choice.
int32_t CJAICard::GetFeatureChoice(int32_t key) {
    const std::string* name = nullptr;
    const J_NodeHandle node = FindExtraFeature(key, &name);
    if (node == nullptr) return 0;
    return CurrentChoiceOf(node);
}

void CJAICard::SetFeatureChoice(int32_t key, int32_t index) {
    const std::string* name = nullptr;
    const J_NodeHandle node = FindExtraFeature(key, &name);
    if (node == nullptr) return;
    FinishChoiceWrite(WriteChoice(node, index), *name, index);
}
