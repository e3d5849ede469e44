/*
 * Gives each settings test its own grabber, simulated world, camera directory and registry path,
 * and wraps the host interfaces in helpers that return plain values. The constructor creates the
 * grabber without a card; a test first arranges the simulated camera and any saved values, then
 * calls LoadCard, and only then uses card() or the lists. The helpers walk the interfaces by
 * position and hand back copies, so a result taken before a change can be compared with one taken
 * after it. Saved values are read straight from the registry, independently of the card.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/camera_directory.h"
#include "camera/jai_card.h"
#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "grabber/tavrin_jai.h"
#include "host/adjustment.h"
#include "host/settings_prop.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"

namespace tvn::settings_test {

inline constexpr const char* kCameraA = sim::kDefaultCameraA;
inline constexpr const char* kCameraB = sim::kDefaultCameraB;
inline constexpr const char* kMacA = "00-0C-DF-04-A1-B2";
inline constexpr const char* kMacB = "00-0C-DF-05-C3-D4";
inline constexpr const char* kSettingsKeyA = "JAI\\CM-080GE U305120";

// One entry of a setting. The defaulted comparison lets tests compare whole lists, checking
// values, names and order together.
struct Choice {
    int32_t value;
    std::string name;
    bool operator==(const Choice&) const = default;
};

// The outputs of one GetAdjustmentInfo call. Every number starts at -1, so an output that the call
// leaves unwritten does not pass for a plausible zero.
struct Adjustment {
    LONG key = -1;
    std::string name;
    LONG minimum = -1;
    LONG maximum = -1;
    double minimum_double = -1.0;
    double maximum_double = -1.0;
    LONG integer_flag = -1;
    LONG attributes[3] = {-1, -1, -1};
    LONG command_flag = -1;
};

// A grabber object made the way the class factory makes it, holding a card on a camera
// directory of the test's own (so that no test sees another's camera table), reached only
// through the host's settings and adjustment interfaces.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        void* object = nullptr;
        EXPECT_EQ(CTavrinJAI::CreateInstance(nullptr, IID_IUnknown, &object), S_OK);
        // Adopt takes over the reference that CreateInstance handed out, so the object is released
        // once and not leaked.
        unknown_ = com::ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object));
        // The cast goes by way of ITavrinJAI, so it holds only while the IUnknown that
        // CreateInstance returns is the one of that base. The resulting pointer owns no reference
        // and is valid as long as unknown_ keeps the object alive.
        grabber_ = static_cast<CTavrinJAI*>(static_cast<ITavrinJAI*>(unknown_.Get()));
        unknown_->QueryInterface(IID_ITavrinSettingsProp,
                                 reinterpret_cast<void**>(settings_.Receive()));
        unknown_->QueryInterface(IID_ITavrinAdjustment,
                                 reinterpret_cast<void**>(adjustments_.Receive()));
    }

    // Loads a card on the current simulated world; false when it cannot be made.
    bool LoadCard() {
        // A text thrown while the card is made or attached becomes a test failure and a false
        // result. Tests wrap the call in ASSERT_TRUE to stop there, since card() would have
        // nothing to return.
        try {
            grabber_->AttachCard(MakeCard());
        } catch (const char* text) {
            ADD_FAILURE() << text;
            return false;
        }
        return true;
    }
    std::unique_ptr<CJAICard> MakeCard() {
        // Every card made by one test gets the same registry path and directory, so a second card
        // works on the values that the first one saved.
        return std::make_unique<CJAICard>(platform::AnsiToUtf16(registry_path_), directory_);
    }
    // Dereferences the grabber's card without a check, so a successful LoadCard must come first.
    CJAICard& card() { return *grabber_->card(); }

    std::vector<LONG> SettingKeys() {
        // If the count cannot be read it stays at -1, the loop does not run and the list comes
        // back empty, next to the failure already recorded.
        LONG count = -1;
        EXPECT_EQ(settings_->GetSettingCount(&count), S_OK);
        std::vector<LONG> keys;
        for (LONG i = 0; i < count; ++i) {
            LONG key = -1;
            com::ScopedBstr name;
            EXPECT_EQ(settings_->GetSettingInfo(i, name.Receive(), &key), S_OK);
            keys.push_back(key);
        }
        return keys;
    }
    // Searches the list by key, because positions shift when a setting is left out. The results of
    // the calls are not checked: with no card the count stays 0 and the answer is simply empty.
    std::optional<std::string> SettingName(LONG key) {
        LONG count = 0;
        settings_->GetSettingCount(&count);
        for (LONG i = 0; i < count; ++i) {
            LONG found = -1;
            com::ScopedBstr name;
            settings_->GetSettingInfo(i, name.Receive(), &found);
            if (found == key) return platform::Utf16ToAnsi(com::BstrToU16String(name.Get()));
        }
        return std::nullopt;
    }
    // The index i only walks the list; the value stored with each choice is what SetCurrentChoice
    // expects, and the two differ once an entry is missing.
    std::vector<Choice> Choices(LONG key) {
        LONG count = -1;
        EXPECT_EQ(settings_->GetChoiceCount(key, &count), S_OK);
        std::vector<Choice> choices;
        for (LONG i = 0; i < count; ++i) {
            LONG value = -1;
            com::ScopedBstr name;
            EXPECT_EQ(settings_->GetChoiceInfo(key, i, name.Receive(), &value), S_OK);
            choices.push_back({value, platform::Utf16ToAnsi(com::BstrToU16String(name.Get()))});
        }
        return choices;
    }
    LONG Current(LONG key) {
        // Starts at -1 because 0 is a real answer, given for the first choice and also for an
        // unknown key.
        LONG value = -1;
        EXPECT_EQ(settings_->GetCurrentChoice(key, &value), S_OK);
        return value;
    }
    // Takes the position of a choice, not the camera's node value. S_OK does not prove that the
    // camera accepted it.
    HRESULT Choose(LONG key, LONG value) { return settings_->SetCurrentChoice(key, value); }

    std::vector<Adjustment> Adjustments() {
        LONG count = -1;
        EXPECT_EQ(adjustments_->GetAdjustmentCount(&count), S_OK);
        std::vector<Adjustment> list;
        for (LONG i = 0; i < count; ++i) {
            // A fresh record in each round keeps values of the previous adjustment from showing
            // through where an output is not written.
            Adjustment a;
            com::ScopedBstr name;
            EXPECT_EQ(adjustments_->GetAdjustmentInfo(
                          i, &a.key, name.Receive(), &a.minimum, &a.maximum, &a.minimum_double,
                          &a.maximum_double, &a.integer_flag, &a.attributes[0], &a.attributes[1],
                          &a.attributes[2], &a.command_flag),
                      S_OK);
            a.name = platform::Utf16ToAnsi(com::BstrToU16String(name.Get()));
            list.push_back(a);
        }
        return list;
    }
    std::vector<LONG> AdjustmentKeys() {
        std::vector<LONG> keys;
        for (const Adjustment& a : Adjustments()) keys.push_back(a.key);
        return keys;
    }
    // Returns a copy, since the list it searches is read anew for this call and is gone when the
    // call returns.
    std::optional<Adjustment> FindAdjustment(LONG key) {
        for (const Adjustment& a : Adjustments()) {
            if (a.key == key) return a;
        }
        return std::nullopt;
    }
    LONG GetInt(LONG key) {
        LONG value = -1;
        EXPECT_EQ(adjustments_->GetAdjustmentInt(key, &value), S_OK);
        return value;
    }
    double GetDouble(LONG key) {
        double value = -1.0;
        EXPECT_EQ(adjustments_->GetAdjustmentDouble(key, &value), S_OK);
        return value;
    }

    // A value saved under the registry path, key relative to it ("JAI\\<model> <serial>").
    std::optional<uint32_t> SavedDword(const std::string& key, const std::string& name) {
        // The registry path already ends in a backslash, so the relative key is simply appended.
        // An empty result also covers a key that nobody has created yet, which is how tests see
        // that nothing was saved.
        auto opened = platform::RegistryKey::OpenExisting(platform::RegistryRoot::kCurrentUser,
                                                          registry_path_ + key,
                                                          platform::RegistryAccess::kRead);
        if (!opened) return std::nullopt;
        return opened->ReadDword(name);
    }
    std::optional<std::string> SavedString(const std::string& key, const std::string& name) {
        auto opened = platform::RegistryKey::OpenExisting(platform::RegistryRoot::kCurrentUser,
                                                          registry_path_ + key,
                                                          platform::RegistryAccess::kRead);
        if (!opened) return std::nullopt;
        return opened->ReadString(name);
    }
    // Plants a saved value, creating the key if needed, so it can run before any card exists. The
    // assertions return from this helper only; the calling test goes on after a failure.
    void Save(const std::string& key, const std::string& name, const std::string& text) {
        auto opened = platform::RegistryKey::CreateOrOpen(platform::RegistryRoot::kCurrentUser,
                                                          registry_path_ + key,
                                                          platform::RegistryAccess::kReadWrite);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->WriteString(name, text));
    }

    // Members are destroyed from the bottom up: the interfaces and the grabber go first, while the
    // directory and the simulated world that its card uses still exist. Moving these two below the
    // pointers would break that.
    sim::ScopedWorld world_;
    std::string registry_path_ = test::UniqueRegistryPath();
    CameraDirectory directory_;
    com::ComPtr<IUnknown> unknown_;
    CTavrinJAI* grabber_ = nullptr;
    com::ComPtr<ITavrinSettingsProp> settings_;
    com::ComPtr<ITavrinAdjustment> adjustments_;
};

}  // namespace tvn::settings_test
