// The card's feature operations on the extra features, addressed by key.

#include <string>

#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "settings/bounds.h"
#include "settings/feature_node.h"

using tvn::camera::LogPrefixed;
using tvn::settings::FeatureNode;

namespace {

constexpr const char kWriteFailed[] = "Error=================";

}  // namespace

void CJAICard::GetFeatureInt(int32_t key, int32_t* value) {
    const std::string* name = nullptr;
    FeatureNode node = FindExtraFeature(key, &name);
    if (!node.found()) return;
    if (const std::optional<int64_t> read = node.ReadInteger()) {
        *value = static_cast<int32_t>(static_cast<uint32_t>(*read));
    }
}

void CJAICard::GetFeatureDouble(int32_t key, double* value) {
    const std::string* name = nullptr;
    FeatureNode node = FindExtraFeature(key, &name);
    if (!node.found()) return;
    if (const std::optional<double> read = node.ReadDouble()) *value = *read;
}

void CJAICard::SetFeatureInt(int32_t key, int32_t value) {
    const std::string* name = nullptr;
    FeatureNode node = FindExtraFeature(key, &name);
    if (!node.found() || !node.IsReadWrite()) return;
    FinishFeatureWrite(node.WriteInteger(int64_t{value}), *name, kWriteFailed,
                       static_cast<uint32_t>(value), SavedForm::kInteger);
}

void CJAICard::SetFeatureDouble(int32_t key, double value) {
    // The saved value is the double truncated toward zero: one that is not a number, or that
    // no 64-bit integer holds, could be neither saved nor restored.
    if (!tvn::settings::IsSavableDouble(value)) return;
    const std::string* name = nullptr;
    FeatureNode node = FindExtraFeature(key, &name);
    if (!node.found() || !node.IsReadWrite()) return;
    FinishFeatureWrite(node.WriteDouble(value), *name, kWriteFailed,
                       static_cast<uint32_t>(static_cast<int64_t>(value)), SavedForm::kOther);
}

void CJAICard::ExecuteFeature(int32_t key) {
    const std::string* name = nullptr;
    FeatureNode node = FindExtraFeature(key, &name);
    if (!node.found() || !node.IsReadWrite()) return;
    if (node.Execute() != J_OK) LogPrefixed("Error=================%s", name->c_str());
}

int32_t CJAICard::GetFeatureChoice(int32_t key) {
    const std::string* name = nullptr;
    FeatureNode node = FindExtraFeature(key, &name);
    return node.found() ? node.CurrentChoice() : 0;
}

void CJAICard::SetFeatureChoice(int32_t key, int32_t index) {
    const std::string* name = nullptr;
    FeatureNode node = FindExtraFeature(key, &name);
    if (!node.found()) return;
    FinishChoiceWrite(node.WriteChoice(index), *name, index);
}
