// Every node function of the camera SDK, failing once and failing always, under each host call
// on the settings and adjustment interfaces of a loaded grabber: listing, reading and changing a
// mode setting, a fixed adjustment and the extra features. Whatever fails, every call returns
// S_OK, a change the camera did not take is neither in effect nor saved, no other node of the
// camera changes, and once the SDK works again the next rebuild gives the lists they had.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "com/scoped_bstr.h"
#include "node_fault_table.h"
#include "sdk/sim/sim_control.h"

namespace tvn::fault_test {
namespace {

using sim::Control;

// What the host does while the function fails: reads the lists whole, reads every value, or
// changes the entry shown under `shown` (a setting's choice, an adjustment's integer or double)
// to another value, which the card applies to `node` and saves under `saved_as`; the camera
// itself changes `follows` with it.
enum class Call { kList, kGet, kChoose, kSetInt, kSetDouble };
struct Scenario {
    const char* name;
    Call call;
    const char* shown = "";
    const char* node = "";
    const char* saved_as = "";
    const char* follows = "";
};
constexpr std::array kScenarios{
    Scenario{"List", Call::kList},
    Scenario{"Get", Call::kGet},
    Scenario{"ModeChoice", Call::kChoose, "Frame Rate", "AcquisitionFrameRateRaw",
             "AcquisitionFrameRateRaw"},
    Scenario{"ExtraEnumeration", Call::kChoose, "Binning Mode", "BinningMode", "BinningMode"},
    Scenario{"ExtraBoolean", Call::kChoose, "Gamma Enable", "GammaEnable", "GammaEnable"},
    Scenario{"FixedInteger", Call::kSetInt, "Packet Size", "GevSCPSPacketSize", "PacketSize"},
    Scenario{"ExtraInteger", Call::kSetInt, "Binning Vertical", "BinningVertical",
             "BinningVertical", "Height"},
    Scenario{"ExtraDouble", Call::kSetDouble, "Gamma", "Gamma", "Gamma"},
};

// The camera's value nodes that settings, adjustments and the image geometry reach.
constexpr const char* kAddFeature = "AnalogControls@Gamma;AnalogControls@GammaEnable;";
constexpr std::array kValueNodes{
    "PixelFormat",
    "AcquisitionFrameRateRaw",
    "PresetShutter",
    "ShutterMode",
    "ExposureMode",
    "Smearless",
    "Accumulation",
    "GevSCPSPacketSize",
    "PacketDelay",
    "ExposureTimeRaw",
    "ExposureTimeAbs",
    "BinningVertical",
    "BinningHorizontal",
    "BinningMode",
    "Width",
    "Height",
    "OffsetX",
    "OffsetY",
    "TestImageSelector",
    "AcquisitionMode",
    "TriggerMode",
    "Gamma",
    "GammaEnable",
};
using NodeValues = std::map<std::string, std::string>;

NodeValues CameraValues() {
    NodeValues values;
    for (const char* node : kValueNodes) values[node] = Control::GetString(kCamera, node);
    return values;
}

struct Setting {
    LONG key = -1;
    std::string name;
    std::vector<std::pair<LONG, std::string>> choices;
    bool operator==(const Setting&) const = default;
};
struct Adjustment {
    LONG key = -1;
    std::string name;
    std::array<LONG, 7> integers{};  // minimum, maximum, integer flag, attributes, command flag
    std::array<double, 2> doubles{};
    bool operator==(const Adjustment&) const = default;
};
struct Lists {
    std::vector<Setting> settings;
    std::vector<Adjustment> adjustments;
    bool operator==(const Lists&) const = default;
};

class SettingsFaultMatrixTest : public LoadedGrabberTest<Scenario> {
protected:
    void SetUp() override { LoadGrabber(kAddFeature); }

    // Both lists as the host reads them; every call must give S_OK.
    Lists ReadLists() {
        Lists lists;
        LONG count = -1;
        EXPECT_EQ(host_.settings->GetSettingCount(&count), S_OK);
        for (LONG i = 0; i < count; ++i) {
            Setting setting;
            com::ScopedBstr name;
            EXPECT_EQ(host_.settings->GetSettingInfo(i, name.Receive(), &setting.key), S_OK);
            setting.name = Text(name);
            LONG choices = -1;
            EXPECT_EQ(host_.settings->GetChoiceCount(setting.key, &choices), S_OK);
            for (LONG c = 0; c < choices; ++c) {
                com::ScopedBstr choice;
                LONG value = -1;
                EXPECT_EQ(host_.settings->GetChoiceInfo(setting.key, c, choice.Receive(), &value),
                          S_OK);
                setting.choices.emplace_back(value, Text(choice));
            }
            lists.settings.push_back(setting);
        }
        count = -1;
        EXPECT_EQ(host_.adjustment->GetAdjustmentCount(&count), S_OK);
        for (LONG i = 0; i < count; ++i) {
            Adjustment a;
            com::ScopedBstr name;
            auto& n = a.integers;
            EXPECT_EQ(host_.adjustment->GetAdjustmentInfo(i, &a.key, name.Receive(), &n[0], &n[1],
                                                          &a.doubles[0], &a.doubles[1], &n[2],
                                                          &n[3], &n[4], &n[5], &n[6]),
                      S_OK);
            a.name = Text(name);
            lists.adjustments.push_back(a);
        }
        return lists;
    }
    void ReadEveryValue(const Lists& lists) {
        for (const Setting& setting : lists.settings) {
            LONG value = -1;
            EXPECT_EQ(host_.settings->GetCurrentChoice(setting.key, &value), S_OK);
        }
        for (const Adjustment& a : lists.adjustments) {
            LONG value = -1;
            double real = -1.0;
            EXPECT_EQ(host_.adjustment->GetAdjustmentInt(a.key, &value), S_OK);
            EXPECT_EQ(host_.adjustment->GetAdjustmentDouble(a.key, &real), S_OK);
            EXPECT_EQ(host_.adjustment->GetAdjustmentAux(a.key, &value), S_OK);
        }
    }
    // Lists the camera as it is now.
    Lists RebuiltLists() {
        RebuildSettings();
        return ReadLists();
    }
};

const Setting* FindSetting(const Lists& lists, const std::string& shown) {
    for (const Setting& s : lists.settings) {
        if (s.name == shown) return &s;
    }
    return nullptr;
}
const Adjustment* FindAdjustment(const Lists& lists, const std::string& shown) {
    for (const Adjustment& a : lists.adjustments) {
        if (a.name == shown) return &a;
    }
    return nullptr;
}

TEST_P(SettingsFaultMatrixTest, EveryCallGivesSOkAndOnlyTheChangeTakenIsMadeAndSaved) {
    const Scenario& scenario = GetParam().scenario;
    const Lists before = ReadLists();
    ASSERT_FALSE(before.settings.empty());
    const NodeValues values = CameraValues();

    // The value asked for, chosen while the SDK works: another choice, the other bound.
    LONG key = -1;
    LONG new_value = 0;
    double new_double = 0.0;
    std::optional<uint32_t> saved_value;  // what the card saves when the camera takes it
    if (scenario.call == Call::kChoose) {
        const Setting* setting = FindSetting(before, scenario.shown);
        ASSERT_NE(setting, nullptr);
        ASSERT_GT(setting->choices.size(), 1U);
        key = setting->key;
        LONG current = -1;
        ASSERT_EQ(host_.settings->GetCurrentChoice(key, &current), S_OK);
        new_value = current == setting->choices[0].first ? setting->choices[1].first
                                                         : setting->choices[0].first;
        saved_value = static_cast<uint32_t>(new_value);
    } else if (scenario.call == Call::kSetInt || scenario.call == Call::kSetDouble) {
        const Adjustment* a = FindAdjustment(before, scenario.shown);
        ASSERT_NE(a, nullptr);
        key = a->key;
        if (scenario.call == Call::kSetInt) {
            LONG current = -1;
            ASSERT_EQ(host_.adjustment->GetAdjustmentInt(key, &current), S_OK);
            new_value = current == a->integers[0] ? a->integers[1] : a->integers[0];
            ASSERT_NE(new_value, current);
            saved_value = static_cast<uint32_t>(new_value);
        } else {
            double current = -1.0;
            ASSERT_EQ(host_.adjustment->GetAdjustmentDouble(key, &current), S_OK);
            new_double = current == a->doubles[0] ? a->doubles[1] : a->doubles[0];
            ASSERT_NE(new_double, current);
            saved_value = static_cast<uint32_t>(static_cast<int64_t>(new_double));
        }
    }
    const bool changes = saved_value.has_value();
    const std::optional<uint32_t> saved_before =
        changes ? Saved(scenario.saved_as) : std::optional<uint32_t>{};

    ASSERT_EQ(Control::Fail(GetParam().function, J_ERR_ERROR, GetParam().count), J_OK);
    switch (scenario.call) {
        case Call::kList:
            (void)ReadLists();
            break;
        case Call::kGet:
            ReadEveryValue(before);
            break;
        case Call::kChoose:
            EXPECT_EQ(host_.settings->SetCurrentChoice(key, new_value), S_OK);
            break;
        case Call::kSetInt:
            EXPECT_EQ(host_.adjustment->SetAdjustmentInt(key, new_value), S_OK);
            break;
        case Call::kSetDouble:
            EXPECT_EQ(host_.adjustment->SetAdjustmentDouble(key, new_double), S_OK);
            break;
    }
    ASSERT_EQ(Control::ClearFailures(), J_OK);

    // Only the node asked for may have changed, and it is saved exactly when it did.
    const NodeValues now = CameraValues();
    NodeValues expected = values;
    const bool taken = changes && now.at(scenario.node) != values.at(scenario.node);
    if (taken) {
        expected[scenario.node] = now.at(scenario.node);
        if (*scenario.follows != '\0') expected[scenario.follows] = now.at(scenario.follows);
        EXPECT_EQ(Saved(scenario.saved_as), saved_value) << "the change taken is not saved";
        if (scenario.call == Call::kSetInt) {
            EXPECT_EQ(now.at(scenario.node), std::to_string(new_value));
        }
    } else if (changes) {
        EXPECT_EQ(Saved(scenario.saved_as), saved_before) << "a change not taken is saved";
    }
    EXPECT_EQ(now, expected) << "another node changed";

    // With the SDK working again, the next rebuild gives the lists whole (a change taken may
    // rightly change what they offer).
    if (!taken) {
        EXPECT_EQ(RebuiltLists(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryNodeFunction, SettingsFaultMatrixTest,
                         ::testing::ValuesIn(AllCells(kScenarios)), CellName<Scenario>);

}  // namespace
}  // namespace tvn::fault_test
