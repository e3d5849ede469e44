#include "settings/feature_writes.h"

#include "platform/debug_log.h"
#include "settings/settings_texts.h"

void FeatureWrites::Finish(J_Status written, const std::string& name, const char* failure,
                           uint32_t saved, SettingsStore::SavedForm form) {
    follow_geometry_();
    if (written != J_OK) {
        tvn::platform::LogPrefixed("%s%s", failure, name.c_str());
        return;
    }
    store_.SaveFeatureValue(saved, name, form);
}

void FeatureWrites::FinishChoice(J_Status written, const std::string& name, int32_t index) {
    constexpr size_t kMessageSize = 512;
    follow_geometry_();
    if (written != J_OK) {
        tvn::platform::LogPlainFormatted(kMessageSize, tvn::settings::texts::kChoiceWriteFailed,
                                         name.c_str(), index, written);
        return;
    }
    store_.SaveFeatureValue(static_cast<uint32_t>(index), name,
                            SettingsStore::SavedForm::kEntryPosition);
}
