// The four fixed adjustments: GigE packet size and delay, the exposure time as a raw value and
// in microseconds. Each reaches its own node with the 64-bit integer calls and is saved under a
// registry value of its own.

#include <optional>
#include <string>

#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "platform/text.h"
#include "settings/bounds.h"
#include "settings/feature_node.h"

using tvn::settings::ClampBound;
using tvn::settings::FeatureNode;

namespace {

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

void CJAICard::OfferFixedAdjustments() {
    ClearAdjustments();
    const auto offer = [this](const FixedAdjustment& fixed, CAdjustment* adjustment) {
        FeatureNode node = FindNode(fixed.node);
        if (!node.found() || !node.IsReadWrite()) return;
        const int64_t minimum = node.IntegerMinimum();
        const int64_t maximum = node.IntegerMaximum();
        AddIntegerAdjustment(fixed.key, fixed.shown_name, ClampBound(minimum), ClampBound(maximum),
                             0, 0, 0, 0, adjustment);
    };
    offer(kPacketSize, static_cast<CPacketSizeAdjustment<AdjustmentValue>*>(this));
    offer(kPacketDelay, static_cast<CPacketIntervalAdjustment<AdjustmentValue>*>(this));
    offer(kExposure, static_cast<CExposureAdjustment<AdjustmentValue>*>(this));
    offer(kExposureTop, static_cast<CExposureTopAdjustment<AdjustmentValue>*>(this));
}

AdjustmentValue CJAICard::GetFixedAdjustment(const char* node_name) {
    FeatureNode node = FindNode(node_name);
    if (!node.found()) return 0;
    const std::optional<int64_t> value = node.ReadInteger();
    return value ? static_cast<AdjustmentValue>(static_cast<uint32_t>(*value)) : 0;
}

void CJAICard::SetFixedAdjustment(const char* node_name, const char* saved_name,
                                  const char* message, AdjustmentValue value) {
    FeatureNode node = FindNode(node_name);
    if (!node.found() || !node.IsReadWrite()) return;
    const J_Status written = node.WriteInteger(int64_t{value});
    if (written != J_OK) {
        tvn::camera::LogPrefixed("%s %d", message, written);
        return;
    }
    SaveSetting(static_cast<uint32_t>(value), saved_name);
}

AdjustmentValue CJAICard::GetPacketSize() {
    return GetFixedAdjustment(kPacketSize.node);
}
void CJAICard::SetPacketSize(AdjustmentValue value) {
    SetFixedAdjustment(kPacketSize.node, kPacketSize.saved_name, kPacketSize.message, value);
}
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
void CJAICard::SetExposureTop(AdjustmentValue value) {
    SetFixedAdjustment(kExposureTop.node, kExposureTop.saved_name, kExposureTop.message, value);
}
