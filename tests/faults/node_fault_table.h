#pragma once

// What the node fault tables share: a cell (one node function failing once or always under one
// scenario of host calls), the cells of every node function, and a grabber loaded through the
// module as a host loads it, on the built-in camera, with the card's settings key at hand.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "host_support/grabber_module.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "sdk/sim/sim_control.h"
#include "sdk_functions.h"
#include "support/test_environment.h"

namespace tvn::fault_test {

template <typename Scenario>
struct Cell {
    const char* function;
    int32_t count;  // calls that fail: 1, or TVN_SIM_ALWAYS
    Scenario scenario;
};

template <typename Scenario>
void PrintTo(const Cell<Scenario>& cell, std::ostream* out) {
    *out << cell.function << (cell.count == 1 ? " failing once" : " failing always") << " under "
         << cell.scenario.name;
}

template <typename Scenario>
std::string CellName(const ::testing::TestParamInfo<Cell<Scenario>>& cell) {
    return std::string(cell.param.function) + (cell.param.count == 1 ? "_Once_" : "_Always_") +
           cell.param.scenario.name;
}

// Every node function, failing once and failing always, under every scenario.
template <typename Scenario, size_t N>
std::vector<Cell<Scenario>> AllCells(const std::array<Scenario, N>& scenarios) {
    std::vector<Cell<Scenario>> cells;
    for (const char* function : kNodeFunctions) {
        for (const int32_t count : {int32_t{1}, int32_t{TVN_SIM_ALWAYS}}) {
            for (const Scenario& scenario : scenarios) cells.push_back({function, count, scenario});
        }
    }
    return cells;
}

// The camera the grabber takes and the card's settings key under the registry path.
inline constexpr const char* kCamera = sim::kDefaultCameraA;
inline constexpr const char* kSettingsKey = "JAI\\CM-080GE U305120";

inline std::string Text(const com::ScopedBstr& text) {
    return platform::Utf16ToAnsi(com::BstrToU16String(text.Get()));
}

// A grabber created through the module and loaded, its camera's added features set to
// `add_feature` first.
template <typename Scenario>
class LoadedGrabberTest : public ::testing::TestWithParam<Cell<Scenario>> {
protected:
    void LoadGrabber(const std::string& add_feature) {
        module_ = host_support::GrabberModule::Load(host_support::ModulePathNextToExecutable());
        ASSERT_TRUE(module_);
        SaveText("AddFeature", add_feature);
        ASSERT_EQ(module_->CreateGrabber(&object_), S_OK);
        ASSERT_EQ(host_support::GrabberInterfaces::Query(object_.Get(), &host_), S_OK);
        com::ScopedBstr path(platform::AnsiToUtf16(registry_path_));
        ASSERT_EQ(host_.grabber->Load(path.Get()), S_OK);
    }

    std::unique_ptr<platform::RegistryKey> SettingsKey() const {
        return platform::RegistryKey::CreateOrOpen(platform::RegistryRoot::kCurrentUser,
                                                   registry_path_ + kSettingsKey,
                                                   platform::RegistryAccess::kReadWrite);
    }
    void SaveText(const std::string& name, const std::string& text) const {
        const auto key = SettingsKey();
        ASSERT_TRUE(key && key->WriteString(name, text));
    }
    std::optional<uint32_t> Saved(const std::string& name) const {
        const auto key = SettingsKey();
        return key ? key->ReadDword(name) : std::nullopt;
    }
    // A change of a key no setting has rebuilds every list and the advanced catalogue.
    void RebuildSettings() { EXPECT_EQ(host_.settings->SetCurrentChoice(-1, 0), S_OK); }

    std::string registry_path_ = test::UniqueRegistryPath();
    sim::ScopedWorld world_;
    std::unique_ptr<host_support::GrabberModule> module_;
    com::ComPtr<IUnknown> object_;
    host_support::GrabberInterfaces host_;
};

}  // namespace tvn::fault_test
