// A mode setting and a fixed adjustment over the simulated camera's nodes and a settings
// store, without a card, camera selection or grabber.

#include "settings/fixed_adjustments.h"
#include "settings/mode_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "sdk/sdk_test_support.h"
#include "settings/adjustment_support.h"
#include "simulated_nodes.h"
#include "support/test_environment.h"

namespace tvn::settings_test {
namespace {

using sim::Control;

// The settings list alone: nothing to rebuild.
class SettingsList final : public CSettingsStruct {
public:
    void RebuildSettings() override {}
};

// The adjustment list alone.
class AdjustmentList final : public CAdjustmentSupport {};

// The name must belong to a row, because the search result is dereferenced without a check for the
// end. Names are compared as text, not as pointers.
const ModeSettingRow& RowOf(const char* node) {
    return *std::find_if(
        kModeSettingRows.begin(), kModeSettingRows.end(),
        [node](const ModeSettingRow& row) { return std::string(row.node) == node; });
}

// Members are built in the order they stand: the world before the factory, the camera before the
// nodes that take its handle, and the store before the two parts that write through it. The
// constructor body runs last, so the store gets its path after those parts were made. They must
// therefore work on this very store and not on a copy, which the test that sets the loading flag
// also needs.
class ModeSettingTest : public ::testing::Test {
protected:
    ModeSettingTest() { store_.SetRegistryBasePath(platform::AnsiToUtf16(registry_path_)); }

    // Gives nullopt both when the key was never created and when it has no such value, so a test
    // for "not saved" holds in either case.
    std::optional<uint32_t> Saved(const char* name) const {
        const auto key = platform::RegistryKey::OpenExisting(
            platform::RegistryRoot::kCurrentUser, registry_path_, platform::RegistryAccess::kRead);
        return key ? key->ReadDword(name) : std::nullopt;
    }

    sim::ScopedWorld world_;
    sim::test::Factory factory_;
    sim::test::Camera camera_{factory_, sim::kDefaultCameraA};
    SimulatedNodes nodes_{camera_.get()};
    std::string registry_path_ = test::UniqueRegistryPath();
    SettingsStore store_;
    ModeSettings modes_{nodes_, store_};
    FixedAdjustments adjustments_{nodes_, store_};
};

TEST_F(ModeSettingTest, OffersTheNodesEntriesUnderItsKeyOnlyWhenReadWrite) {
    SettingsList list;
    ModeSetting& exposure = *modes_.Named("ExposureMode");
    exposure.Offer(list);
    ASSERT_EQ(list.settings().size(), 1u);
    const SettingDescriptor& offered = list.settings().front();
    EXPECT_EQ(offered.key, 3);
    EXPECT_EQ(offered.name, u"Exposure Mode");
    EXPECT_EQ(offered.setting, &exposure);
    std::vector<std::u16string> names;
    for (const SettingChoice& choice : offered.choices) names.push_back(choice.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Off", u"Timed", u"Edge Pre-select",
                                                  u"Pulse Width Control"}));

    // The list still holds the exposure mode from above, so a size of 1 after the second offer
    // means that nothing was added.
    ASSERT_EQ(Control::SetAccessMode(sim::kDefaultCameraA, "ShutterMode", J_ACCESS_READ_ONLY),
              J_OK);
    modes_.Named("ShutterMode")->Offer(list);
    EXPECT_EQ(list.settings().size(), 1u) << "a read-only mode is not offered";
}

TEST_F(ModeSettingTest, WritesTheEntryAndSavesItsPositionUnderTheNodesName) {
    ModeSetting& accumulation = *modes_.Named("Accumulation");
    EXPECT_EQ(accumulation.GetSetting(), 0);
    // Position and value differ here: position 2 is the entry whose value is 4. The camera gets 4,
    // reading maps 4 back to 2, and 2 is what is saved.
    accumulation.SetSetting(2);
    EXPECT_EQ(Control::GetInt(sim::kDefaultCameraA, "Accumulation"), 4) << "the entry's value";
    EXPECT_EQ(accumulation.GetSetting(), 2);
    EXPECT_EQ(Saved("Accumulation"), 2u) << "the position, not the value";
}

TEST_F(ModeSettingTest, ARefusedPositionIsLoggedAndNotSaved) {
    // The capture has to exist before the refused writes, or their lines would not be in it.
    platform::DebugCapture capture;
    modes_.Named("PresetShutter")->SetSetting(99);
    modes_.Named("PresetShutter")->SetSetting(-1);
    EXPECT_EQ(Saved("PresetShutter"), std::nullopt);
    const std::vector<std::string> lines = capture.Lines();
    for (const char* prefix :
         {"JAI - GigE PresetShutter Set 99 Error :", "JAI - GigE PresetShutter Set -1 Error :"}) {
        // A search that may only match at index 0 is a "starts with" test. The error number after
        // the colon is left open.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [prefix](const std::string& line) {
            return line.rfind(prefix, 0) == 0;
        })) << prefix;
    }
}

TEST_F(ModeSettingTest, WritesButSavesNothingWhileSavedSettingsAreApplied) {
    // The flag holds back the saving only. The node must still change to 2, while the registry
    // stays without a value.
    store_.set_settings_loading(true);
    modes_.Named("ExposureMode")->SetSetting(2);
    store_.set_settings_loading(false);
    EXPECT_EQ(Control::GetInt(sim::kDefaultCameraA, "ExposureMode"), 2);
    EXPECT_EQ(Saved("ExposureMode"), std::nullopt);
}

TEST_F(ModeSettingTest, EveryRowIsOneModeAndNoOtherNameIsOne) {
    for (const ModeSettingRow& row : kModeSettingRows) {
        ASSERT_NE(modes_.Named(row.node), nullptr) << row.node;
        // Addresses are compared, so a mode has to refer to the row in the table itself. A mode
        // holding an equal copy of the row would fail.
        EXPECT_EQ(&modes_.Named(row.node)->row(), &RowOf(row.node));
    }
    // The pixel format is offered to hosts as a setting, but it has no row in this table, so a
    // lookup here must give null.
    EXPECT_EQ(modes_.Named("PixelFormat"), nullptr);
    EXPECT_EQ(modes_.Named("Frame Rate"), nullptr) << "found by node name, not shown name";
}

TEST_F(ModeSettingTest, AFixedAdjustmentIsOfferedWithTheNodesBoundsAndSavedUnderItsName) {
    AdjustmentList list;
    // The adjustment is found by the name it is saved under, which is not its node's name:
    // PacketSize here stands for the node GevSCPSPacketSize.
    FixedAdjustment& packet_size = *adjustments_.SavedAs("PacketSize");
    packet_size.Offer(list);
    ASSERT_EQ(list.adjustments().size(), 1u);
    const AdjustmentDescriptor& offered = list.adjustments().front();
    EXPECT_EQ(offered.key, 8);
    EXPECT_EQ(offered.name, u"Packet Size");
    EXPECT_EQ(offered.minimum, 576);
    EXPECT_EQ(offered.maximum, 9000);
    EXPECT_EQ(offered.adjustment, &packet_size);

    int32_t value = 0;
    packet_size.GetInt(&value);
    EXPECT_EQ(value, 1476);
    // 1500 lies within the offered bounds of 576 to 9000 and differs from the 1476 just read, so
    // the checks below can only see the new write.
    packet_size.SetInt(1500);
    EXPECT_EQ(Control::GetInt(sim::kDefaultCameraA, "GevSCPSPacketSize"), 1500);
    EXPECT_EQ(Saved("PacketSize"), 1500u);
    EXPECT_EQ(Saved("GevSCPSPacketSize"), std::nullopt) << "saved under its own name only";
}

TEST_F(ModeSettingTest, ARefusedAdjustmentIsLoggedWithItsMessageAndNotSaved) {
    platform::DebugCapture capture;
    FixedAdjustment& exposure = *adjustments_.SavedAs("ExposureTime");
    exposure.Set(100000);  // beyond the node's maximum
    EXPECT_EQ(Saved("ExposureTime"), std::nullopt);
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("JAI GigE- =================ExposureTime Error ", 0) == 0;
    }));

    // The node is made read-only before the write. It holds 0, so a 5 that got through would show,
    // and the same access mode must also keep the adjustment out of a fresh list.
    ASSERT_EQ(Control::SetAccessMode(sim::kDefaultCameraA, "PacketDelay", J_ACCESS_READ_ONLY),
              J_OK);
    adjustments_.SavedAs("PacketDelay")->Set(5);
    EXPECT_EQ(Control::GetInt(sim::kDefaultCameraA, "PacketDelay"), 0) << "a read-only node";
    AdjustmentList list;
    adjustments_.SavedAs("PacketDelay")->Offer(list);
    EXPECT_TRUE(list.adjustments().empty());
}

}  // namespace
}  // namespace tvn::settings_test
