/*
 * Checks what the settings store writes to the registry, by reading the key back through a
 * separate handle. Each test takes a registry path of its own, so no value left by another test
 * can be mistaken for a fresh one. The cases cover the plain writers, the flag that suspends
 * saving, and the second name under which some feature values are saved.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"
#include "support/test_environment.h"

namespace tvn::settings_test {
namespace {

// Opens without creating, so a null result means that nothing has made the key yet.
std::unique_ptr<platform::RegistryKey> OpenSaved(const std::string& path) {
    return platform::RegistryKey::OpenExisting(platform::RegistryRoot::kCurrentUser, path,
                                               platform::RegistryAccess::kRead);
}

TEST(SettingsStoreRegistry, WritersStoreIntoTheSettingsKey) {
    const std::string base = test::UniqueRegistryPath();
    SettingsStore list;
    list.SetRegistryBasePath(platform::AnsiToUtf16(base));
    EXPECT_EQ(list.SettingsKeyPath(), list.GetRegistryBasePath());
    // Until this call the settings key is the base path itself. The writers below must follow the
    // new path, which is read back without its final backslash.
    list.SetSettingsKeyPath(list.GetRegistryBasePath() + u"JAI\\Camera\\");

    // The zero in the middle shows that the given length counts: a writer or reader that stopped
    // at a zero would keep one byte of the three.
    const uint8_t bytes[3] = {1, 0, 2};
    list.WriteRegistryDword(0xFFFFFFFEu, "Width");
    list.WriteRegistryString("Continuous", "Mode");
    list.WriteRegistryBinary("Blob", bytes, sizeof bytes);

    const auto key = OpenSaved(base + "JAI\\Camera");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadDword("Width"), 0xFFFFFFFEu);
    EXPECT_EQ(key->ReadString("Mode"), "Continuous");
    EXPECT_EQ(key->ReadBinary("Blob"), std::string("\x01\x00\x02", 3));
}

TEST(SettingsStoreRegistry, NothingIsSavedWhileSavedSettingsAreApplied) {
    const std::string base = test::UniqueRegistryPath();
    SettingsStore store;
    store.SetRegistryBasePath(platform::AnsiToUtf16(base));
    store.set_settings_loading(true);
    store.SaveSetting(7, "Smearless");
    store.SaveFeatureValue(300, "ExposureTimeRaw", SettingsStore::SavedForm::kInteger);
    store.set_settings_loading(false);
    const auto key = OpenSaved(base);
    // The key may or may not exist after suspended saves. Both are accepted, as long as none of
    // the values is in it, the second name ExposureTime included.
    if (key != nullptr) {
        EXPECT_EQ(key->ReadDword("Smearless"), std::nullopt);
        EXPECT_EQ(key->ReadDword("ExposureTimeRaw"), std::nullopt);
        EXPECT_EQ(key->ReadDword("ExposureTime"), std::nullopt);
    }
    // The same save now succeeds, which shows that the flag, and not the name or the path, held it
    // back before.
    store.SaveSetting(7, "Smearless");
    ASSERT_NE(OpenSaved(base), nullptr);
    EXPECT_EQ(OpenSaved(base)->ReadDword("Smearless"), 7u);
}

// A feature saved by name is saved under a fixed setting's name too, only where the two mean
// the same node and the same form of value.
struct AliasCase {
    const char* node;
    SettingsStore::SavedForm form;
    const char* alias;  // null: saved under the node's name only
};

class SavedNameAlias : public testing::TestWithParam<AliasCase> {};

TEST_P(SavedNameAlias, IsWrittenOnlyForTheSameMeaning) {
    const AliasCase c = GetParam();
    const std::string base = test::UniqueRegistryPath();
    SettingsStore store;
    store.SetRegistryBasePath(platform::AnsiToUtf16(base));
    store.SaveFeatureValue(5, c.node, c.form);
    const auto key = OpenSaved(base);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadDword(c.node), 5u);
    // All three fixed names are looked at in each case, so a value saved under the wrong one fails
    // as well as a missing one.
    for (const char* fixed : {"ImageFormat", "ExposureTime", "PacketSize"}) {
        // The null test comes first because a string_view must not be compared with a null
        // pointer.
        const bool expected = c.alias != nullptr && std::string_view(fixed) == c.alias;
        EXPECT_EQ(key->ReadDword(fixed).has_value(), expected) << fixed;
    }
}

using Form = SettingsStore::SavedForm;
// PixelFormat has a second name only as an entry position, the other two nodes only as an integer.
// For example, the integer 5 for PixelFormat must not appear as ImageFormat, where it would be
// read as position 5.
INSTANTIATE_TEST_SUITE_P(
    Names, SavedNameAlias,
    testing::Values(AliasCase{"PixelFormat", Form::kEntryPosition, "ImageFormat"},
                    AliasCase{"PixelFormat", Form::kInteger, nullptr},
                    AliasCase{"ExposureTimeRaw", Form::kInteger, "ExposureTime"},
                    AliasCase{"ExposureTimeRaw", Form::kOther, nullptr},
                    AliasCase{"GevSCPSPacketSize", Form::kInteger, "PacketSize"},
                    AliasCase{"GevSCPSPacketSize", Form::kEntryPosition, nullptr},
                    AliasCase{"ExposureTimeAbs", Form::kOther, nullptr}));

}  // namespace
}  // namespace tvn::settings_test
