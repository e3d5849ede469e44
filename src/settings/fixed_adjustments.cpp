#include "settings/fixed_adjustments.h"

#include <optional>
#include <string_view>

#include "platform/debug_log.h"
#include "settings/bounds.h"
#include "settings/settings_texts.h"

using tvn::settings::ClampBound;
using tvn::settings::FeatureNode;

void FixedAdjustment::Offer(CAdjustmentSupport& list) {
    FeatureNode node = nodes_.FindNode(row_.node);
    if (!node.found() || !node.IsReadWrite()) return;
    const int64_t minimum = node.IntegerMinimum();
    const int64_t maximum = node.IntegerMaximum();
    list.AddIntegerAdjustment(row_.key, row_.shown_name, ClampBound(minimum), ClampBound(maximum),
                              0, 0, 0, 0, this);
}

AdjustmentValue FixedAdjustment::Get() {
    FeatureNode node = nodes_.FindNode(row_.node);
    if (!node.found()) return 0;
    const std::optional<int64_t> value = node.ReadInteger();
    return value ? static_cast<AdjustmentValue>(static_cast<uint32_t>(*value)) : 0;
}

void FixedAdjustment::Set(AdjustmentValue value) {
    FeatureNode node = nodes_.FindNode(row_.node);
    if (!node.found() || !node.IsReadWrite()) return;
    const J_Status written = node.WriteInteger(int64_t{value});
    if (written != J_OK) {
        tvn::platform::LogPrefixed(tvn::settings::texts::kAdjustmentWriteFailed, row_.message,
                                   written);
        return;
    }
    store_.SaveSetting(static_cast<uint32_t>(value), row_.saved_name);
}

void FixedAdjustments::OfferAll(CAdjustmentSupport& list) {
    for (FixedAdjustment& adjustment : adjustments_) adjustment.Offer(list);
}

FixedAdjustment* FixedAdjustments::SavedAs(std::string_view name) {
    for (FixedAdjustment& adjustment : adjustments_) {
        if (adjustment.row().saved_name == name) return &adjustment;
    }
    return nullptr;
}
