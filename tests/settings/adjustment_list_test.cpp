/*
 * Checks the numeric adjustments that a loaded card lists, against simulated cameras whose nodes
 * Control can read, lock or make fail. A test loads the card, drives adjustments_ by key and then
 * looks at the places a value can reach: the read back through the interface, the camera node, and
 * the value saved under the camera's settings key. The setters return S_OK here even when the
 * camera refuses a value, so a refusal shows in the node, the saved value or the captured debug
 * output. Keys belong to entries and positions to the list, so a left-out entry moves the
 * positions but not the keys.
 */
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "settings_test_fixture.h"

namespace tvn::settings_test {
namespace {

using AdjustmentList = SettingsTest;
using sim::Control;

// Expected state of one fixed adjustment. The node name and the saved name are separate because
// they can differ: key 8 writes the node GevSCPSPacketSize but is saved as PacketSize.
struct FixedCase {
    LONG key;
    const char* name;
    const char* node;
    const char* saved_name;
    LONG minimum;
    LONG maximum;
    LONG value;  // a value the camera takes
};

// Rows stand in list order, since the first test compares row i with list entry i. The value in a
// row lies inside its range and should differ from what the camera starts with, or a lost write
// would go unseen: 1500 against a starting 1476, 400 against 792.
const FixedCase kFixed[] = {
    {8, "Packet Size", "GevSCPSPacketSize", "PacketSize", 576, 9000, 1500},
    {9, "Packet Delay", "PacketDelay", "PacketDelay", 0, 10000, 250},
    {10, "Exposure Time", "ExposureTimeRaw", "ExposureTime", 2, 792, 400},
    {11, "Exposure Time (us)", "ExposureTimeAbs", "ExposureTimeAbs", 10, 33333, 1000},
};

TEST_F(AdjustmentList, TheFourFixedAdjustmentsComeFirstWithTheirKeysRangesAndFlags) {
    ASSERT_TRUE(LoadCard());
    const std::vector<Adjustment> list = Adjustments();
    // Guards the indexing below. More adjustments may follow the fixed four, so the size is a
    // lower bound.
    ASSERT_GE(list.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(kFixed[i].name);
        EXPECT_EQ(list[i].key, kFixed[i].key);
        EXPECT_EQ(list[i].name, kFixed[i].name);
        EXPECT_EQ(list[i].minimum, kFixed[i].minimum);
        EXPECT_EQ(list[i].maximum, kFixed[i].maximum);
        // An integer entry carries its range in the LONG pair and leaves the double pair at zero;
        // integer_flag tells the two kinds apart.
        EXPECT_EQ(list[i].minimum_double, 0.0);
        EXPECT_EQ(list[i].maximum_double, 0.0);
        EXPECT_EQ(list[i].integer_flag, 1);
        EXPECT_EQ(list[i].attributes[0], 0);
        EXPECT_EQ(list[i].attributes[1], 0);
        EXPECT_EQ(list[i].attributes[2], 0);
        EXPECT_EQ(list[i].command_flag, 0);
    }
}

TEST_F(AdjustmentList, EachFixedAdjustmentReachesItsOwnNodeAndItsOwnValueName) {
    ASSERT_TRUE(LoadCard());
    for (const FixedCase& fixed : kFixed) {
        SCOPED_TRACE(fixed.name);
        // Snapshot of the four nodes, taken afresh on each pass because earlier passes have
        // already changed some of them. After the write, the rows with another key must still
        // match it, which exposes a write that also lands on a neighbour's node.
        std::vector<int64_t> others;
        for (const FixedCase& other : kFixed)
            others.push_back(Control::GetInt(kCameraA, other.node));

        ASSERT_EQ(adjustments_->SetAdjustmentInt(fixed.key, fixed.value), S_OK);
        EXPECT_EQ(Control::GetInt(kCameraA, fixed.node), fixed.value);
        EXPECT_EQ(GetInt(fixed.key), fixed.value);
        EXPECT_EQ(SavedDword(kSettingsKeyA, fixed.saved_name), static_cast<uint32_t>(fixed.value));
        for (size_t i = 0; i < std::size(kFixed); ++i) {
            if (kFixed[i].key != fixed.key) {
                EXPECT_EQ(Control::GetInt(kCameraA, kFixed[i].node), others[i]) << kFixed[i].node;
            }
        }
    }
}

TEST_F(AdjustmentList, AReadOnlyPacketDelayIsLeftOut) {
    // Locked before LoadCard, so that the list is built with the node already read-only.
    ASSERT_EQ(Control::SetAccessMode(kCameraA, "PacketDelay", J_ACCESS_READ_ONLY), J_OK);
    ASSERT_TRUE(LoadCard());
    const std::vector<LONG> keys = AdjustmentKeys();
    // The other entries keep their keys: 10 moves up to the second position but is not renumbered
    // to 9. Just the first three are compared because other adjustments may follow.
    EXPECT_EQ(std::vector<LONG>(keys.begin(), keys.begin() + 3), (std::vector<LONG>{8, 10, 11}));
    // The key is still accepted by the call, but 100 does not reach the node, which stays at 0.
    ASSERT_EQ(adjustments_->SetAdjustmentInt(9, 100), S_OK);
    EXPECT_EQ(Control::GetInt(kCameraA, "PacketDelay"), 0);
}

TEST_F(AdjustmentList, AFixedAdjustmentIsIntegerOnlyAndHasNoAuxiliaryValueOrCommand) {
    ASSERT_TRUE(LoadCard());
    const int64_t size = Control::GetInt(kCameraA, "GevSCPSPacketSize");
    EXPECT_EQ(GetDouble(8), 0.0);
    // 1600 lies inside 576 to 9000, so the camera would take it if a call passed it on. The
    // unchanged size and the absent saved value at the end show that none of these calls did.
    ASSERT_EQ(adjustments_->SetAdjustmentDouble(8, 1600.0), S_OK);
    // Starts at -1 so that the 0 checked below must have been written by the call.
    LONG aux = -1;
    ASSERT_EQ(adjustments_->GetAdjustmentAux(8, &aux), S_OK);
    EXPECT_EQ(aux, 0);
    ASSERT_EQ(adjustments_->SetAdjustmentAux(8, 1600), S_OK);
    ASSERT_EQ(adjustments_->ExecuteAdjustment(8), S_OK);
    EXPECT_EQ(Control::GetInt(kCameraA, "GevSCPSPacketSize"), size);
    EXPECT_FALSE(SavedDword(kSettingsKeyA, "PacketSize"));
}

TEST_F(AdjustmentList, ARejectedValueIsReportedAndNotSaved) {
    ASSERT_TRUE(LoadCard());
    platform::DebugCapture capture;
    ASSERT_EQ(adjustments_->SetAdjustmentInt(8, 100000), S_OK);  // beyond the maximum
    ASSERT_EQ(adjustments_->SetAdjustmentInt(9, -5), S_OK);
    // The two messages spell their names differently, PacketSize without a blank and Packet Delay
    // with one, and the error number is the one the node write returned.
    EXPECT_TRUE(capture.Contains("JAI GigE- =================PacketSize Error " +
                                 std::to_string(J_ERR_OUT_OF_RANGE)));
    EXPECT_TRUE(capture.Contains("JAI GigE- =================Packet Delay Error " +
                                 std::to_string(J_ERR_OUT_OF_RANGE)));
    EXPECT_FALSE(SavedDword(kSettingsKeyA, "PacketSize"));
    EXPECT_FALSE(SavedDword(kSettingsKeyA, "PacketDelay"));
}

TEST_F(AdjustmentList, AFixedNodeThatCannotBeReadReadsAsZero) {
    ASSERT_TRUE(LoadCard());
    // Armed after loading and for a single call: the first read meets the failure and gives 0, the
    // second gets the real 792 again.
    ASSERT_EQ(
        Control::Fail("J_Node_GetValueInt64", J_ERR_NODE_NOT_FOUND, 1, kCameraA, "ExposureTimeRaw"),
        J_OK);
    EXPECT_EQ(GetInt(10), 0);
    EXPECT_EQ(GetInt(10), 792);
}

TEST_F(AdjustmentList, WhileSavedSettingsAreAppliedAFixedValueReachesTheCameraButIsNotSaved) {
    ASSERT_TRUE(LoadCard());
    // The flag holds back the saving but not the write to the node.
    card().set_settings_loading(true);
    ASSERT_EQ(adjustments_->SetAdjustmentInt(8, 1500), S_OK);
    card().set_settings_loading(false);
    EXPECT_EQ(Control::GetInt(kCameraA, "GevSCPSPacketSize"), 1500);
    EXPECT_FALSE(SavedDword(kSettingsKeyA, "PacketSize"));
}

TEST_F(AdjustmentList, KeysNoEntryHasReadZeroAndChangeNothing) {
    ASSERT_TRUE(LoadCard());
    card().AllocateBuffers(1);
    // 7 and 12 border the fixed keys 8 to 11, and INT_MIN and INT_MAX are the ends of the key
    // type. The value 2 written below would show on BinningVertical, which has to stay at 1.
    for (const LONG key : {-1, 0, 7, 12, 20, 99, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(GetInt(key), 0);
        EXPECT_EQ(GetDouble(key), 0.0);
        EXPECT_EQ(adjustments_->SetAdjustmentInt(key, 2), S_OK);
        EXPECT_EQ(adjustments_->SetAdjustmentDouble(key, 2.0), S_OK);
        EXPECT_EQ(adjustments_->ExecuteAdjustment(key), S_OK);
    }
    EXPECT_EQ(Control::GetInt(kCameraA, "BinningVertical"), 1);
    EXPECT_EQ(Control::GetInt(kCameraA, "GevSCPSPacketSize"), 1476);
}

TEST_F(AdjustmentList, InfoOutsideTheListLeavesTheOutputsAlone) {
    ASSERT_TRUE(LoadCard());
    const LONG count = static_cast<LONG>(Adjustments().size());
    // Positions count from 0, so count is the first one past the end.
    for (const LONG position : std::initializer_list<LONG>{-1, count, INT_MIN, INT_MAX}) {
        Adjustment a;
        com::ScopedBstr name(u"kept");
        ASSERT_EQ(adjustments_->GetAdjustmentInfo(
                      position, &a.key, name.Receive(), &a.minimum, &a.maximum, &a.minimum_double,
                      &a.maximum_double, &a.integer_flag, &a.attributes[0], &a.attributes[1],
                      &a.attributes[2], &a.command_flag),
                  S_OK);
        // The fields of a fresh Adjustment hold -1, so finding -1 here means the call did not
        // write them.
        EXPECT_EQ(a.key, -1) << position;
        EXPECT_EQ(a.maximum, -1) << position;
        EXPECT_EQ(a.maximum_double, -1.0) << position;
        EXPECT_EQ(a.command_flag, -1) << position;
    }
}

}  // namespace
}  // namespace tvn::settings_test
