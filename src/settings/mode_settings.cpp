#include "settings/mode_settings.h"

#include <string>
#include <utility>

#include "platform/debug_log.h"
#include "platform/text.h"
#include "settings/settings_texts.h"

using tvn::platform::AnsiToUtf16;
using tvn::platform::LogPlainFormatted;
using tvn::settings::FeatureNode;
using tvn::settings::FeatureSource;

namespace texts = tvn::settings::texts;

void OfferNodeChoices(FeatureNode& node, CSettingsStruct& list, int32_t key,
                      bool writable_entries_only) {
    constexpr uint32_t kEntryNameSize = 128;
    node.ForEachChoice(writable_entries_only, kEntryNameSize,
                       [&list, key](const std::string& name, int32_t position) {
                           tvn::platform::LogPlain(name);
                           list.AddChoice(key, AnsiToUtf16(name), position);
                       });
}

void ModeSetting::Offer(CSettingsStruct& list) {
    FeatureNode node = nodes_.FindNode(row_.node);
    if (!node.found() || !node.IsReadWrite()) return;
    list.AddSetting(AnsiToUtf16(row_.shown_name), row_.key, this);
    OfferNodeChoices(node, list, row_.key, false);
}

int32_t ModeSetting::GetSetting() {
    FeatureNode node = nodes_.FindNode(row_.node);
    return node.found() ? node.CurrentChoice() : 0;
}

void ModeSetting::SetSetting(int32_t position) {
    constexpr size_t kMessageSize = 512;
    FeatureNode node = nodes_.FindNode(row_.node);
    if (!node.found()) return;
    const J_Status written = node.WriteChoice(position);
    if (written != J_OK) {
        LogPlainFormatted(kMessageSize, texts::kChoiceWriteFailed, row_.node, position, written);
        return;
    }
    store_.SaveSetting(static_cast<uint32_t>(position), row_.node);
}

ModeSettings::ModeSettings(const FeatureSource& nodes, SettingsStore& store)
    : ModeSettings(nodes, store, std::make_index_sequence<kModeSettingRows.size()>()) {}

void ModeSettings::OfferAll(CSettingsStruct& list) {
    for (ModeSetting& mode : modes_) mode.Offer(list);
}

ModeSetting* ModeSettings::Named(std::string_view name) {
    for (ModeSetting& mode : modes_) {
        if (mode.row().node == name) return &mode;
    }
    return nullptr;
}
