/*
 * Checks that settings made through the host interfaces in one process are found again by later
 * ones. The test starts child processes that all get the same registry path; each builds a Host,
 * opens a camera by its list position, then either changes settings or writes a report to a result
 * file. The parent waits for the child to exit, reads that file back as lines and compares them
 * whole. A changing child writes no lines, so an empty list means success there, while failures
 * come back as a bracketed line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process_helpers.h"
#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "grabber/tavrin_jai.h"
#include "host/adjustment.h"
#include "host/advance_settings_prop.h"
#include "host/image_prop.h"
#include "host/settings_prop.h"
#include "platform/text.h"
#include "support/test_environment.h"

namespace tvn::persistence_test {
namespace {

// A grabber loaded the way a host loads it, on the built-in cameras of the child's own
// simulation, so that whatever the camera holds came from the registry store.
class Host {
public:
    // Any failed step returns early and leaves the interface pointers empty, which Loaded() then
    // reports; a constructor has no result to return.
    explicit Host(const std::string& registry_path) {
        void* object = nullptr;
        if (CTavrinJAI::CreateInstance(nullptr, IID_IUnknown, &object) != S_OK) return;
        unknown_ = com::ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object));
        // The cast goes by way of ITavrinJAI because a class with several COM interfaces contains
        // several IUnknown bases, and a direct static_cast from IUnknown would be ambiguous.
        auto* grabber = static_cast<CTavrinJAI*>(static_cast<ITavrinJAI*>(unknown_.Get()));
        com::ScopedBstr path(platform::AnsiToUtf16(registry_path));
        if (grabber->Load(path.Get()) != S_OK) return;
        unknown_->QueryInterface(IID_ITavrinSettingsProp,
                                 reinterpret_cast<void**>(settings.Receive()));
        unknown_->QueryInterface(IID_ITavrinAdjustment,
                                 reinterpret_cast<void**>(adjustments.Receive()));
        unknown_->QueryInterface(IID_ITavrinAdvanceSettingsProp,
                                 reinterpret_cast<void**>(advanced.Receive()));
        unknown_->QueryInterface(IID_ITavrinImageProp, reinterpret_cast<void**>(image.Receive()));
    }
    // The other methods use these pointers unchecked, so they may be called only once this is
    // true; OpenCamera tests it first.
    bool Loaded() const { return settings && adjustments && advanced && image; }

    LONG Choice(LONG key) {
        // The call's result is not looked at: if it fails without writing, the -1 ends up in the
        // report and the comparison shows it.
        LONG value = -1;
        settings->GetCurrentChoice(key, &value);
        return value;
    }
    LONG Adjustment(LONG key) {
        LONG value = -1;
        adjustments->GetAdjustmentInt(key, &value);
        return value;
    }
    // The keys of a feature found by its name, as the host's page finds them.
    std::pair<LONG, LONG> Feature(const std::u16string& wanted) {
        // Stays 0 if the count cannot be read, so the loops are skipped and the search ends as not
        // found.
        LONG groups = 0;
        advanced->GetGroupCount(&groups);
        for (LONG g = 0; g < groups; ++g) {
            // Groups and features are walked by index, but the other calls want keys: g and f are
            // positions, while group and feature receive the keys.
            LONG group = -1;
            com::ScopedBstr group_name;
            advanced->GetGroup(g, &group, group_name.Receive());
            LONG count = 0;
            advanced->GetFeatureCount(group, &count);
            for (LONG f = 0; f < count; ++f) {
                LONG feature = -1;
                LONG kind = -1;
                LONG visibility = -1;
                com::ScopedBstr name;
                // Takes the feature's position first and then its group's key, the reverse of the
                // pair returned below.
                advanced->GetFeature(f, group, &feature, name.Receive(), &kind, &visibility);
                if (name.ToU16String() == wanted) return {group, feature};
            }
        }
        // Not found. Callers pass this pair on unchecked, so a missing feature shows up as a wrong
        // value in the report.
        return {-1, -1};
    }

    // Each of these holds its own reference, so the grabber lives until they and unknown_ are all
    // released.
    com::ComPtr<ITavrinSettingsProp> settings;
    com::ComPtr<ITavrinAdjustment> adjustments;
    com::ComPtr<ITavrinAdvanceSettingsProp> advanced;
    com::ComPtr<ITavrinImageProp> image;

private:
    com::ComPtr<IUnknown> unknown_;
};

// Opens the camera at the list position, switching to it when the grabber chose another.
bool OpenCamera(Host& host, LONG position) {
    if (!host.Loaded()) return false;
    // Choice 0 is the camera position. A switch is made only when the grabber opened another
    // camera, and it must return exactly S_OK.
    return host.Choice(0) == position || host.settings->SetCurrentChoice(0, position) == S_OK;
}

// What a user changes on the three pages and the region, for each of the two cameras.
void ChangeFirst(Host& host) {
    host.settings->SetCurrentChoice(2, 3);  // frame rate
    host.settings->SetCurrentChoice(3, 2);  // exposure mode
    // Report() reads the same keys back: 8 as packet size, 10 as exposure.
    host.adjustments->SetAdjustmentInt(8, 1500);
    host.adjustments->SetAdjustmentInt(10, 400);
    const auto [binning_group, binning] = host.Feature(u"BinningVertical");
    host.advanced->SetIntegerValue(binning_group, binning, 2);
    const auto [black_group, black] = host.Feature(u"BlackLevelRaw");
    host.advanced->SetIntegerValue(black_group, black, -10);
    const auto [gain_group, gain] = host.Feature(u"GainAuto");
    host.advanced->SetEnumValue(gain_group, gain, 2);
    const auto [lut_group, lut] = host.Feature(u"LUTEnable");
    host.advanced->SetBoolValue(lut_group, lut, 1);
    // Width, height, then the x and y offsets, reported as "region 512 x 300 at 16, 40".
    host.image->SetROI(512, 300, 16, 40);
}

// Changes only some of the settings that ChangeFirst does, and to other values. Those left alone,
// such as exposure mode and packet size, would reveal the first camera's values if the two were
// mixed up.
void ChangeSecond(Host& host) {
    host.settings->SetCurrentChoice(2, 1);
    host.adjustments->SetAdjustmentInt(10, 300);
    const auto [black_group, black] = host.Feature(u"BlackLevelRaw");
    host.advanced->SetIntegerValue(black_group, black, 50);
    host.image->SetROI(640, 480, 8, 4);
}

std::vector<std::string> Report(Host& host) {
    // As in Choice, -1 marks a value that was never filled in.
    LONG width = -1;
    LONG height = -1;
    LONG x = -1;
    LONG y = -1;
    host.image->GetROI(&width, &height, &x, &y);
    const auto integer = [&host](const std::u16string& name) {
        const auto [group, feature] = host.Feature(name);
        LONG value = -1;
        host.advanced->GetIntegerValue(group, feature, &value);
        return std::to_string(value);
    };
    const auto [gain_group, gain] = host.Feature(u"GainAuto");
    LONG gain_value = -1;
    host.advanced->GetEnumValue(gain_group, gain, &gain_value);
    const auto [lut_group, lut] = host.Feature(u"LUTEnable");
    LONG lut_value = -1;
    host.advanced->GetBoolValue(lut_group, lut, &lut_value);
    // The test compares wording and order exactly, so a change here needs the same change in its
    // expected lists.
    return {"camera " + std::to_string(host.Choice(0)),
            "region " + std::to_string(width) + " x " + std::to_string(height) + " at " +
                std::to_string(x) + ", " + std::to_string(y),
            "frame rate " + std::to_string(host.Choice(2)),
            "exposure mode " + std::to_string(host.Choice(3)),
            "packet size " + std::to_string(host.Adjustment(8)),
            "exposure " + std::to_string(host.Adjustment(10)),
            "binning " + integer(u"BinningVertical"),
            "black level " + integer(u"BlackLevelRaw"),
            "gain auto " + std::to_string(gain_value),
            "lut " + std::to_string(lut_value)};
}

// Arguments: registry path, camera position, "first", "second" or "report", result file.
const bool kRegistered = test::RegisterChild("persist", [](const auto& arguments) {
    Host host(arguments.at(0));
    // Any code but 0 reaches the test as text, here "<exit 100>".
    if (!OpenCamera(host, std::stol(arguments.at(1)))) return 100;
    // Opened for every action, so a changing child leaves an empty file that reads back as no
    // lines.
    std::ofstream result(arguments.at(3));
    const std::string& action = arguments.at(2);
    if (action == "first") ChangeFirst(host);
    if (action == "second") ChangeSecond(host);
    if (action == "report") {
        for (const std::string& line : Report(host)) result << line << "\n";
    }
    // On return the stream is closed before host is destroyed, as locals go in reverse order, so
    // the report is complete once the process has ended.
    return 0;
});

std::vector<std::string> RunChild(const std::string& registry, int position,
                                  const std::string& action) {
    const std::string result = test::ScratchPath("persist");
    auto child = test::StartChild("persist", {registry, std::to_string(position), action, result});
    if (!child) return {"<no child>"};
    const std::optional<int> exit_code = child->Wait(test::kChildTimeout);
    // An empty optional also differs from 0, so a wait that yields no exit code is reported as
    // "<exit -1>".
    if (exit_code != 0) return {"<exit " + std::to_string(exit_code.value_or(-1)) + ">"};
    std::vector<std::string> lines;
    std::ifstream in(result);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A user changes both cameras, each in a process of its own; later processes find every value
// back on each camera, the one opened last first.
TEST(PersistenceAcrossProcesses, EveryChangeIsBackOnItsOwnCameraInTheNextProcess) {
    // One path for all the children below; a separate one for each would leave the reports nothing
    // to find.
    const std::string registry = test::UniqueRegistryPath();
    ASSERT_EQ(RunChild(registry, 0, "first"), std::vector<std::string>{});
    ASSERT_EQ(RunChild(registry, 1, "second"), std::vector<std::string>{});

    // Region, frame rate, exposure and black level come from ChangeSecond. The rest were never set
    // on this camera: packet size 1476, for example, would read 1500 if the first camera's change
    // had reached it.
    EXPECT_EQ(RunChild(registry, 1, "report"),
              (std::vector<std::string>{"camera 1", "region 640 x 480 at 8, 4", "frame rate 1",
                                        "exposure mode 1", "packet size 1476", "exposure 300",
                                        "binning 1", "black level 50", "gain auto 0", "lut 0"}));
    // Everything ChangeFirst set must be here, though another camera was changed and opened in
    // between.
    EXPECT_EQ(RunChild(registry, 0, "report"),
              (std::vector<std::string>{"camera 0", "region 512 x 300 at 16, 40", "frame rate 3",
                                        "exposure mode 2", "packet size 1500", "exposure 400",
                                        "binning 2", "black level -10", "gain auto 2", "lut 1"}));
    // Opening and reporting saved nothing new: a third look finds the same.
    EXPECT_EQ(RunChild(registry, 0, "report")[1], "region 512 x 300 at 16, 40");
}

}  // namespace
}  // namespace tvn::persistence_test
