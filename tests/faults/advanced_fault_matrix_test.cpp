// Every node function of the camera SDK, failing once and failing always, under each host call
// on the advanced settings interface of a loaded grabber: reading the catalogue with every
// feature's access, reading it after a rebuild, reading every value, and changing an integer, a
// floating-point, an enumeration and a boolean feature, running a command and changing the
// binning, which changes the image geometry. Whatever fails, every call returns S_OK, a value
// read is the camera's or the documented failure value, a change the camera did not take is
// neither in effect nor saved, a change it took is saved, no other node of the camera changes,
// the host's image geometry is the camera's or the one it had, and once the SDK works again the
// next rebuild gives the catalogue it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/scoped_bstr.h"
#include "host/advance_settings_prop.h"
#include "node_fault_table.h"
#include "sdk/sim/sim_control.h"

namespace tvn::fault_test {
namespace {

using sim::Control;

// What the host does while the function fails: reads the catalogue and every feature's access,
// rebuilds the lists and reads the catalogue, reads every value, or changes the feature `feature`
// of the group `group` to another value (runs it, for a command); the camera itself changes
// `follows` with it. A feature that a fixed setting or adjustment also offers is saved under
// that one's name `saved_too` as well.
enum class Call { kTree, kRebuiltTree, kValues, kSetInt, kSetDouble, kSetEnum, kSetBool, kExecute };
struct Scenario {
    const char* name;
    Call call;
    const char* group = "";
    const char* feature = "";
    const char* follows = "";
    const char* saved_too = "";
};
constexpr std::array kScenarios{
    Scenario{"Tree", Call::kTree},
    Scenario{"RebuiltTree", Call::kRebuiltTree},
    Scenario{"Values", Call::kValues},
    Scenario{"Integer", Call::kSetInt, "AnalogControls", "GainRaw"},
    Scenario{"Double", Call::kSetDouble, "LUT", "LUTGammaValue"},
    Scenario{"Enumeration", Call::kSetEnum, "AnalogControls", "GainAuto"},
    Scenario{"PixelFormat", Call::kSetEnum, "ImageFormatControl", "PixelFormat", "", "ImageFormat"},
    Scenario{"Boolean", Call::kSetBool, "AnalogControls", "GammaEnable"},
    Scenario{"Command", Call::kExecute, "AnalogControls", "BalanceWhiteReset"},
    Scenario{"Binning", Call::kSetInt, "ImageFormatControl", "BinningVertical", "Height"},
};

// One feature of the catalogue as the host reads it, with everything the store holds for it.
struct Feature {
    LONG group = -1;
    LONG key = -1;
    std::string name;
    LONG kind = -1;
    LONG visibility = -1;
    std::array<LONG, 3> integer_range{-1, -1, -1};  // minimum, maximum, range flag
    std::array<double, 2> double_range{-1.0, -1.0};
    LONG double_flag = -1;
    std::vector<std::pair<LONG, std::string>> entries;  // entry index, display name
    bool operator==(const Feature&) const = default;
};
struct Group {
    LONG key = -1;
    std::string name;
    std::vector<Feature> features;
    bool operator==(const Group&) const = default;
};
struct Catalogue {
    std::string store_name;
    std::vector<Group> groups;
    bool operator==(const Catalogue&) const = default;
};

// A feature's value through the interface: the integer of an integer, an enumeration (its entry
// index) or a boolean, the double of a floating-point feature. A getter that fails gives 0.
struct Value {
    LONG integer = 0;
    double real = 0.0;
    bool operator==(const Value&) const = default;
};
using Values = std::map<std::string, Value>;
using Access = std::map<std::string, LONG>;

// The camera's nodes outside the catalogue that a host call could reach: the region of
// interest and the acquisition commands, which the catalogue leaves out.
constexpr std::array kNodesBesideTheCatalogue{"Width",   "Height",           "OffsetX",
                                              "OffsetY", "AcquisitionStart", "AcquisitionStop"};
// Every node's text and integer (a command's integer is its count of runs).
using NodeValues = std::map<std::string, std::pair<std::string, int64_t>>;

struct Region {
    std::array<LONG, 4> roi{};  // width, height, X offset, Y offset
    LONG image_size = 0;
    LONG bits_per_pixel = 0;
    bool operator==(const Region&) const = default;
};

class AdvancedFaultMatrixTest : public LoadedGrabberTest<Scenario> {
protected:
    void SetUp() override { LoadGrabber(""); }

    // The catalogue as the host reads it; every call must give S_OK.
    Catalogue ReadCatalogue() {
        ITavrinAdvanceSettingsProp& advanced = *host_.advanced.Get();
        Catalogue catalogue;
        com::ScopedBstr store_name;
        EXPECT_EQ(advanced.GetStoreName(store_name.Receive()), S_OK);
        catalogue.store_name = Text(store_name);
        LONG groups = -1;
        EXPECT_EQ(advanced.GetGroupCount(&groups), S_OK);
        for (LONG g = 0; g < groups; ++g) {
            Group group;
            com::ScopedBstr group_name;
            EXPECT_EQ(advanced.GetGroup(g, &group.key, group_name.Receive()), S_OK);
            group.name = Text(group_name);
            LONG features = -1;
            EXPECT_EQ(advanced.GetFeatureCount(group.key, &features), S_OK);
            for (LONG f = 0; f < features; ++f) {
                Feature feature;
                feature.group = group.key;
                com::ScopedBstr name;
                EXPECT_EQ(advanced.GetFeature(f, group.key, &feature.key, name.Receive(),
                                              &feature.kind, &feature.visibility),
                          S_OK);
                feature.name = Text(name);
                auto& range = feature.integer_range;
                EXPECT_EQ(advanced.GetIntegerRange(group.key, feature.key, &range[0], &range[1],
                                                   &range[2]),
                          S_OK);
                EXPECT_EQ(advanced.GetDoubleRange(group.key, feature.key, &feature.double_range[0],
                                                  &feature.double_range[1], &feature.double_flag),
                          S_OK);
                LONG entries = -1;
                EXPECT_EQ(advanced.GetEnumEntryCount(group.key, feature.key, &entries), S_OK);
                for (LONG e = 0; e < entries; ++e) {
                    LONG index = -1;
                    com::ScopedBstr display_name;
                    EXPECT_EQ(advanced.GetEnumEntry(e, group.key, feature.key,
                                                    display_name.Receive(), &index),
                              S_OK);
                    feature.entries.emplace_back(index, Text(display_name));
                }
                group.features.push_back(feature);
            }
            catalogue.groups.push_back(group);
        }
        return catalogue;
    }
    Access ReadAccess(const Catalogue& catalogue) {
        Access access;
        for (const Group& group : catalogue.groups) {
            for (const Feature& f : group.features) {
                LONG writable = -1;
                EXPECT_EQ(host_.advanced->IsFeatureWritable(f.group, f.key, &writable), S_OK);
                access[f.name] = writable;
            }
        }
        return access;
    }
    Value ReadValue(const Feature& f) {
        ITavrinAdvanceSettingsProp& advanced = *host_.advanced.Get();
        Value value;
        switch (static_cast<FeatureKind>(f.kind)) {
            case FeatureKind::kEnumeration:
                EXPECT_EQ(advanced.GetEnumValue(f.group, f.key, &value.integer), S_OK);
                break;
            case FeatureKind::kInteger:
                EXPECT_EQ(advanced.GetIntegerValue(f.group, f.key, &value.integer), S_OK);
                break;
            case FeatureKind::kFloat:
                EXPECT_EQ(advanced.GetDoubleValue(f.group, f.key, &value.real), S_OK);
                break;
            case FeatureKind::kBoolean:
                EXPECT_EQ(advanced.GetBoolValue(f.group, f.key, &value.integer), S_OK);
                break;
            default:
                break;
        }
        return value;
    }
    Values ReadValues(const Catalogue& catalogue) {
        Values values;
        for (const Group& group : catalogue.groups) {
            for (const Feature& f : group.features) values[f.name] = ReadValue(f);
        }
        return values;
    }
    Region ReadRegion() {
        Region region;
        auto& roi = region.roi;
        EXPECT_EQ(host_.image->GetROI(&roi[0], &roi[1], &roi[2], &roi[3]), S_OK);
        EXPECT_EQ(host_.image->GetImageSize(&region.image_size), S_OK);
        EXPECT_EQ(host_.image->GetBitsPerPixel(&region.bits_per_pixel), S_OK);
        return region;
    }
    // The geometry registry values, as the card saves them with the region.
    std::array<std::optional<uint32_t>, 4> SavedRegion() const {
        return {Saved("Image Size X"), Saved("Image Size Y"), Saved("Image Offset X"),
                Saved("Image Offset Y")};
    }
};

NodeValues CameraValues(const Catalogue& catalogue) {
    NodeValues values;
    const auto add = [&values](const std::string& node) {
        values[node] = {Control::GetString(kCamera, node), Control::GetInt(kCamera, node)};
    };
    for (const Group& group : catalogue.groups) {
        for (const Feature& f : group.features) add(f.name);
    }
    for (const char* node : kNodesBesideTheCatalogue) add(node);
    return values;
}

const Feature* FindFeature(const Catalogue& catalogue, const std::string& group_name,
                           const std::string& name) {
    for (const Group& group : catalogue.groups) {
        if (group.name != group_name) continue;
        for (const Feature& f : group.features) {
            if (f.name == name) return &f;
        }
    }
    return nullptr;
}

// The region the camera has, in the host's terms.
std::array<LONG, 4> CameraRegion() {
    std::array<LONG, 4> roi{};
    const std::array nodes{"Width", "Height", "OffsetX", "OffsetY"};
    std::transform(nodes.begin(), nodes.end(), roi.begin(), [](const char* node) {
        return static_cast<LONG>(Control::GetInt(kCamera, node));
    });
    return roi;
}

// A catalogue read while the SDK failed holds only what the whole one holds, under the same
// keys, though a range or entry that could not be read may differ.
void ExpectPartOf(const Catalogue& part, const Catalogue& whole) {
    EXPECT_EQ(part.store_name, whole.store_name);
    for (const Group& group : part.groups) {
        const auto found = std::find_if(whole.groups.begin(), whole.groups.end(),
                                        [&](const Group& g) { return g.key == group.key; });
        ASSERT_NE(found, whole.groups.end()) << "group " << group.key << " " << group.name;
        EXPECT_EQ(group.name, found->name);
        for (const Feature& f : group.features) {
            const Feature* original = FindFeature(whole, group.name, f.name);
            ASSERT_NE(original, nullptr) << "feature " << f.name;
            EXPECT_EQ(f.key, original->key) << f.name;
            EXPECT_EQ(f.kind, original->kind) << f.name;
            for (const auto& entry : f.entries) {
                EXPECT_NE(std::find(original->entries.begin(), original->entries.end(), entry),
                          original->entries.end())
                    << f.name << " entry " << entry.second;
            }
        }
    }
}

TEST_P(AdvancedFaultMatrixTest, EveryCallGivesSOkAndOnlyTheChangeTakenIsMadeAndSaved) {
    const Scenario& scenario = GetParam().scenario;
    const Catalogue before = ReadCatalogue();
    ASSERT_FALSE(before.groups.empty());
    const Access access = ReadAccess(before);
    const Values values = ReadValues(before);
    const NodeValues nodes = CameraValues(before);
    const Region region = ReadRegion();
    const auto saved_region = SavedRegion();

    // The value asked for, chosen while the SDK works: the other bound of a range, another
    // entry, the other truth value.
    const Feature* feature = nullptr;
    Value asked;
    std::optional<uint32_t> saved_value;  // what the card saves when the camera takes it
    if (*scenario.feature != '\0') {
        feature = FindFeature(before, scenario.group, scenario.feature);
        ASSERT_NE(feature, nullptr) << scenario.feature;
        ASSERT_EQ(access.at(feature->name), 1) << scenario.feature;
        const Value current = values.at(feature->name);
        asked = current;
        switch (scenario.call) {
            case Call::kSetInt: {
                const auto& range = feature->integer_range;
                asked.integer = current.integer == range[1] ? range[0] : range[1];
                saved_value = static_cast<uint32_t>(asked.integer);
                break;
            }
            case Call::kSetDouble: {
                const auto& range = feature->double_range;
                asked.real = current.real == range[1] ? range[0] : range[1];
                saved_value = static_cast<uint32_t>(static_cast<int64_t>(asked.real));
                break;
            }
            case Call::kSetEnum:
                ASSERT_GT(feature->entries.size(), 1U);
                asked.integer = feature->entries.back().first != current.integer
                                    ? feature->entries.back().first
                                    : feature->entries.front().first;
                saved_value = static_cast<uint32_t>(asked.integer);
                break;
            case Call::kSetBool:
                asked.integer = current.integer != 0 ? 0 : 1;
                saved_value = static_cast<uint32_t>(asked.integer);
                break;
            default:
                break;
        }
        ASSERT_TRUE(scenario.call == Call::kExecute || !(asked == current));
    }
    const std::optional<uint32_t> saved_before =
        feature ? Saved(feature->name) : std::optional<uint32_t>{};
    const std::optional<uint32_t> saved_too_before =
        *scenario.saved_too != '\0' ? Saved(scenario.saved_too) : std::optional<uint32_t>{};

    ASSERT_EQ(Control::Fail(GetParam().function, J_ERR_ERROR, GetParam().count), J_OK);
    ITavrinAdvanceSettingsProp& advanced = *host_.advanced.Get();
    std::optional<Catalogue> rebuilt;
    Access access_read;
    Values values_read;
    switch (scenario.call) {
        case Call::kTree:
            EXPECT_EQ(ReadCatalogue(), before) << "the catalogue changed without a rebuild";
            access_read = ReadAccess(before);
            break;
        case Call::kRebuiltTree:
            RebuildSettings();
            rebuilt = ReadCatalogue();
            break;
        case Call::kValues:
            values_read = ReadValues(before);
            break;
        case Call::kSetInt:
            EXPECT_EQ(advanced.SetIntegerValue(feature->group, feature->key, asked.integer), S_OK);
            break;
        case Call::kSetDouble:
            EXPECT_EQ(advanced.SetDoubleValue(feature->group, feature->key, asked.real), S_OK);
            break;
        case Call::kSetEnum:
            EXPECT_EQ(advanced.SetEnumValue(feature->group, feature->key, asked.integer), S_OK);
            break;
        case Call::kSetBool:
            EXPECT_EQ(advanced.SetBoolValue(feature->group, feature->key, asked.integer), S_OK);
            break;
        case Call::kExecute:
            EXPECT_EQ(advanced.ExecuteFeatureCommand(feature->group, feature->key), S_OK);
            break;
    }
    ASSERT_EQ(Control::ClearFailures(), J_OK);

    // What was read is the camera's or what a failed read gives.
    for (const auto& [name, writable] : access_read) {
        EXPECT_TRUE(writable == access.at(name) || writable == 0) << name << ": " << writable;
    }
    for (const auto& [name, value] : values_read) {
        EXPECT_TRUE(value == values.at(name) || value == Value{})
            << name << ": " << value.integer << " " << value.real;
    }
    if (rebuilt) ExpectPartOf(*rebuilt, before);

    // Only the node asked for may have changed (with what the camera changes with it), and it
    // is saved exactly when it did; a command saves nothing.
    const NodeValues now = CameraValues(before);
    NodeValues expected = nodes;
    const bool taken = feature && now.at(feature->name) != nodes.at(feature->name);
    if (taken) {
        expected[feature->name] = now.at(feature->name);
        if (*scenario.follows != '\0') expected[scenario.follows] = now.at(scenario.follows);
        if (scenario.call == Call::kExecute) {
            EXPECT_EQ(now.at(feature->name).second, nodes.at(feature->name).second + 1);
        } else {
            EXPECT_EQ(ReadValue(*feature), asked) << "the camera took another value";
        }
    }
    EXPECT_EQ(now, expected) << "another node changed";
    if (feature) {
        EXPECT_EQ(Saved(feature->name), taken ? saved_value : saved_before)
            << (taken ? "the change taken is not saved as taken" : "a change not taken is saved");
    }
    if (*scenario.saved_too != '\0') {
        EXPECT_EQ(Saved(scenario.saved_too), taken ? saved_value : saved_too_before);
    }

    // The host's image geometry is the camera's, or the one it had where the card could not
    // follow the camera; it is saved as it is whenever it changed.
    const Region region_now = ReadRegion();
    EXPECT_TRUE(region_now.roi == CameraRegion() || region_now == region);
    if (!(region_now == region)) {
        const auto& roi = region_now.roi;
        const std::array<std::optional<uint32_t>, 4> saved{
            static_cast<uint32_t>(roi[0]), static_cast<uint32_t>(roi[1]),
            static_cast<uint32_t>(roi[2]), static_cast<uint32_t>(roi[3])};
        EXPECT_EQ(SavedRegion(), saved);
    } else {
        EXPECT_EQ(SavedRegion(), saved_region);
    }

    // With the SDK working again, the next rebuild gives the catalogue whole: none of the
    // changes asked for here reaches what the catalogue holds (the region is not in it).
    RebuildSettings();
    EXPECT_EQ(ReadCatalogue(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryNodeFunction, AdvancedFaultMatrixTest,
                         ::testing::ValuesIn(AllCells(kScenarios)), CellName<Scenario>);

}  // namespace
}  // namespace tvn::fault_test
