#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "settings/adjustment.h"
#include "settings/adjustment_support.h"
#include "settings/feature_node.h"
#include "settings/settings_store.h"

// The fixed adjustments: each reaches one integer node with the 64-bit integer calls, is
// offered with the node's bounds when the node is read-write, and is saved under a registry
// value of its own. Adding one is adding a row.
struct FixedAdjustmentRow {
    int32_t key;                 // its key in the adjustment list
    const char* node;            // the camera's integer node
    const char16_t* shown_name;  // what the host's adjustment page shows
    const char* saved_name;      // the registry value it is saved under
    const char* message;         // a refused write's log text, followed by the SDK's result
};

// In the order the adjustment list offers them: GigE packet size and delay, the exposure time
// as a raw value and in microseconds. The two exposure rows share their message.
inline constexpr std::array<FixedAdjustmentRow, 4> kFixedAdjustmentRows{{
    {8, "GevSCPSPacketSize", u"Packet Size", "PacketSize", "=================PacketSize Error"},
    {9, "PacketDelay", u"Packet Delay", "PacketDelay", "=================Packet Delay Error"},
    {10, "ExposureTimeRaw", u"Exposure Time", "ExposureTime",
     "=================ExposureTime Error"},
    {11, "ExposureTimeAbs", u"Exposure Time (us)", "ExposureTimeAbs",
     "=================ExposureTime Error"},
}};

// One row of the table over the camera's nodes and the card's settings store.
class FixedAdjustment final : public CAdjustment {
public:
    FixedAdjustment(const FixedAdjustmentRow& row, const tvn::settings::FeatureSource& nodes,
                    SettingsStore& store)
        : row_(row), nodes_(nodes), store_(store) {}

    const FixedAdjustmentRow& row() const { return row_; }
    // Adds the adjustment with the node's bounds (held at the 32-bit range; 0 where one cannot
    // be read) when the node is read-write.
    void Offer(CAdjustmentSupport& list);
    // The node's value, 0 when it cannot be read.
    AdjustmentValue Get();
    // Writes a read-write node and saves the value; a refusal is logged, not saved.
    void Set(AdjustmentValue value);

    void GetInt(int32_t* value) override { *value = Get(); }
    void SetInt(int32_t value) override { Set(value); }
    void GetAux(int32_t* value) override { *value = 0; }
    void SetAux(int32_t /*value*/) override {}
    void Execute() override {}

private:
    const FixedAdjustmentRow& row_;
    const tvn::settings::FeatureSource& nodes_;
    SettingsStore& store_;
};

// Every fixed adjustment of the table, owned by the card.
class FixedAdjustments {
public:
    FixedAdjustments(const tvn::settings::FeatureSource& nodes, SettingsStore& store)
        : FixedAdjustments(nodes, store, std::make_index_sequence<kFixedAdjustmentRows.size()>()) {}

    // Offers each in the table's order.
    void OfferAll(CAdjustmentSupport& list);
    // The adjustment saved under `name`; null for a name none is saved under.
    FixedAdjustment* SavedAs(std::string_view name);

private:
    template <size_t... Index>
    FixedAdjustments(const tvn::settings::FeatureSource& nodes, SettingsStore& store,
                     std::index_sequence<Index...>)
        : adjustments_{FixedAdjustment(kFixedAdjustmentRows[Index], nodes, store)...} {}

    std::array<FixedAdjustment, kFixedAdjustmentRows.size()> adjustments_;
};
