// The four fixed adjustments: GigE packet size and delay, the exposure time as a raw value and
// in microseconds. Each reaches its own node with the 64-bit integer calls and is saved under a
// registry value of its own.

#include <optional>
#include <string>

#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "platform/text.h"
#include "settings/bounds.h"

using tvn::settings::ClampBound;

namespace {

// One row ties an adjustment's host key and shown name to its camera node and registry name.
// Changing saved_name sends later saves to a new registry value and leaves the old one behind.
struct FixedAdjustment {
    int32_t key;
    const char* node;
    const char16_t* shown_name;
    const char* saved_name;
    const char* message;  // followed by the SDK's result code
};

constexpr FixedAdjustment kPacketSize{8, "GevSCPSPacketSize", u"Packet Size", "PacketSize",
                                      "=================PacketSize Error"};
constexpr FixedAdjustment kPacketDelay{9, "PacketDelay", u"Packet Delay", "PacketDelay",
                                       "=================Packet Delay Error"};
constexpr FixedAdjustment kExposure{10, "ExposureTimeRaw", u"Exposure Time", "ExposureTime",
                                    "=================ExposureTime Error"};
constexpr FixedAdjustment kExposureTop{11, "ExposureTimeAbs", u"Exposure Time (us)",
                                       "ExposureTimeAbs", "=================ExposureTime Error"};

}  // namespace

// Starts the list afresh, removing the extra features' entries too, so they have to be offered
// again afterwards.
void CJAICard::OfferFixedAdjustments() {
    ClearAdjustments();
    const auto offer = [this](const FixedAdjustment& fixed, CAdjustment* adjustment) {
        const J_NodeHandle node = FindNode(fixed.node);
        // Only this adjustment is left out; the others are still offered under their usual keys.
        if (node == nullptr || !IsReadWrite(node)) return;
        int64_t minimum = 0;
        int64_t maximum = 0;
        if (J_Node_GetMinInt64(node, &minimum) != J_OK) minimum = 0;
        if (J_Node_GetMaxInt64(node, &maximum) != J_OK) maximum = 0;
        AddIntegerAdjustment(fixed.key, fixed.shown_name, ClampBound(minimum), ClampBound(maximum),
                             0, 0, 0, 0, adjustment);
    };
    // The card contains a separate CAdjustment base for each of the four classes, so a plain
    // conversion of this would be ambiguous. The cast picks the base, and thereby which getter and
    // setter the key reaches.
    offer(kPacketSize, static_cast<CPacketSizeAdjustment<AdjustmentValue>*>(this));
    offer(kPacketDelay, static_cast<CPacketIntervalAdjustment<AdjustmentValue>*>(this));
    offer(kExposure, static_cast<CExposureAdjustment<AdjustmentValue>*>(this));
    offer(kExposureTop, static_cast<CExposureTopAdjustment<AdjustmentValue>*>(this));
}

// A missing node and a failed read both give 0; last_result_ is set only by the read itself.
AdjustmentValue CJAICard::GetFixedAdjustment(const char* node_name) {
    const J_NodeHandle node = FindNode(node_name);
    if (node == nullptr) return 0;
    int64_t value = 0;
    last_result_ = J_Node_GetValueInt64(node, 0, &value);
    if (last_result_ != J_OK) return 0;
    // Only the low 32 bits are kept, so a node value of 3000000000 is returned as -1294967296.
    return static_cast<AdjustmentValue>(static_cast<uint32_t>(value));
}

void CJAICard::SetFixedAdjustment(const char* node_name, const char* saved_name,
                                  const char* message, AdjustmentValue value) {
    const J_NodeHandle node = FindNode(node_name);
    if (node == nullptr || !IsReadWrite(node)) return;
    // The bounds offered to the host are not applied here, so a value the camera refuses shows up
    // only in the result code.
    last_result_ = J_Node_SetValueInt64(node, 0, int64_t{value});
    if (last_result_ != J_OK) {
        tvn::camera::LogPrefixed("%s %d", message, last_result_);
        return;
    }
    // Reached only after the camera accepted the write, so a refused value never replaces the
    // saved one. The requested value is saved, not one read back, and -1 is stored as 0xFFFFFFFF.
    SaveSetting(static_cast<uint32_t>(value), saved_name);
}

AdjustmentValue CJAICard::GetPacketSize() {
    return GetFixedAdjustment(kPacketSize.node);
}
void CJAICard::SetPacketSize(AdjustmentValue value) {
    SetFixedAdjustment(kPacketSize.node, kPacketSize.saved_name, kPacketSize.message, value);
}
// The interval methods work on the PacketDelay node, shown to the host as Packet Delay.
AdjustmentValue CJAICard::GetPacketInterval() {
    return GetFixedAdjustment(kPacketDelay.node);
}
void CJAICard::SetPacketInterval(AdjustmentValue value) {
    SetFixedAdjustment(kPacketDelay.node, kPacketDelay.saved_name, kPacketDelay.message, value);
}
AdjustmentValue CJAICard::GetExposure() {
    return GetFixedAdjustment(kExposure.node);
}
void CJAICard::SetExposure(AdjustmentValue value) {
    SetFixedAdjustment(kExposure.node, kExposure.saved_name, kExposure.message, value);
}
AdjustmentValue CJAICard::GetExposureTop() {
    return GetFixedAdjustment(kExposureTop.node);
}
// The value is a whole number from the host to the node, so fractions of a microsecond cannot be
// set this way.
void CJAICard::SetExposureTop(AdjustmentValue value) {
    SetFixedAdjustment(kExposureTop.node, kExposureTop.saved_name, kExposureTop.message, value);
}
