// The settings lists and the six camera mode settings, each a choice among the entries of one
// enumeration node, saved as the entry's position under the node's name.

#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "platform/text.h"
#include "settings/feature_node.h"

using tvn::camera::LogPlainFormatted;
using tvn::platform::AnsiToUtf16;
using tvn::settings::FeatureNode;

namespace {

constexpr size_t kMessageSize = 512;

constexpr const char kFrameRateNode[] = "AcquisitionFrameRateRaw";
constexpr const char kExposureModeNode[] = "ExposureMode";
constexpr const char kShutterModeNode[] = "ShutterMode";
constexpr const char kPresetShutterNode[] = "PresetShutter";
constexpr const char kAccumulationNode[] = "Accumulation";
constexpr const char kSmearlessNode[] = "Smearless";

}  // namespace

void CJAICard::RebuildSettings() {
    ClearSettings();
    // Without a camera in the table nothing else is offered, and the adjustments stay.
    if (!BuildCameraList()) return;
    OfferImageFormatSetting();
    OfferModeSetting(kFrameRateNode, "Frame Rate", 2, static_cast<CFramerateMode*>(this));
    OfferModeSetting(kPresetShutterNode, "Preset Shutter", 5,
                     static_cast<CShutterPresetMode*>(this));
    OfferModeSetting(kShutterModeNode, "Shutter Mode", 4, static_cast<CShutterMode*>(this));
    OfferModeSetting(kExposureModeNode, "Exposure Mode", 3, static_cast<CExposureMode*>(this));
    OfferModeSetting(kSmearlessNode, "Smearless", 7, static_cast<CSmearlessMode*>(this));
    OfferModeSetting(kAccumulationNode, "Accumulation", 6, static_cast<CAccumulationMode*>(this));
    OfferFixedAdjustments();
    OfferExtraFeatures();
    FillGigEVisionStruct();
}

void CJAICard::OfferImageFormatSetting() {
    // The pixel format node's access mode is not asked: a camera may report it read-only
    // while it still takes a new format.
    FeatureNode node = FindNode("PixelFormat");
    AddSetting(u"Image Format", 1, static_cast<CImageFormatSetting*>(this));
    if (node.found()) OfferChoices(node, 1, false);
}

void CJAICard::OfferModeSetting(const char* node_name, const char* shown_name, int32_t key,
                                CGetSetSettings* setting) {
    FeatureNode node = FindNode(node_name);
    if (!node.found() || !node.IsReadWrite()) return;
    AddSetting(AnsiToUtf16(shown_name), key, setting);
    OfferChoices(node, key, false);
}

int32_t CJAICard::GetEnumPosition(const char* node_name) {
    FeatureNode node = FindNode(node_name);
    return node.found() ? node.CurrentChoice() : 0;
}

void CJAICard::SetEnumPosition(const char* node_name, int32_t position) {
    FeatureNode node = FindNode(node_name);
    if (!node.found()) return;
    const J_Status written = node.WriteChoice(position);
    if (written != J_OK) {
        LogPlainFormatted(kMessageSize, "JAI - GigE %s Set %d Error :%d", node_name, position,
                          written);
        return;
    }
    SaveSetting(static_cast<uint32_t>(position), node_name);
}

int32_t CJAICard::GetFramerateMode() {
    return GetEnumPosition(kFrameRateNode);
}
void CJAICard::SetFramerateMode(int32_t position) {
    SetEnumPosition(kFrameRateNode, position);
}
int32_t CJAICard::GetExposureMode() {
    return GetEnumPosition(kExposureModeNode);
}
void CJAICard::SetExposureMode(int32_t position) {
    SetEnumPosition(kExposureModeNode, position);
}
int32_t CJAICard::GetShutterMode() {
    return GetEnumPosition(kShutterModeNode);
}
void CJAICard::SetShutterMode(int32_t position) {
    SetEnumPosition(kShutterModeNode, position);
}
int32_t CJAICard::GetShutterPresetMode() {
    return GetEnumPosition(kPresetShutterNode);
}
void CJAICard::SetShutterPresetMode(int32_t position) {
    SetEnumPosition(kPresetShutterNode, position);
}
int32_t CJAICard::GetSmearlessMode() {
    return GetEnumPosition(kSmearlessNode);
}
void CJAICard::SetSmearlessMode(int32_t position) {
    SetEnumPosition(kSmearlessNode, position);
}
int32_t CJAICard::GetAccumulationMode() {
    return GetEnumPosition(kAccumulationNode);
}
void CJAICard::SetAccumulationMode(int32_t position) {
    SetEnumPosition(kAccumulationNode, position);
}
