/*
 * Runs the script parser and the registrar without a real registry. ModuleScript turns the
 * module's script text into a tree of keys, RegisterScript and UnregisterScript apply that tree to
 * a FakeRegistry, and the registrar tests then look at what the fake holds. Tests that refuse a
 * change reset the fake's counter first where their preparations have already made changes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_registry.h"
#include "module/registrar.h"
#include "module/registry_script.h"
#include "module_script_text.h"

namespace tvn::registration_test {
namespace {

using module::KeyRemoval;
using module::ParseRegistryScript;
using module::RegisterScript;
using module::UnregisterScript;

constexpr const char* kClassKey = "CLSID\\{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}";
// Holds blanks, an accented letter and an apostrophe. The apostrophe is also the quote character
// of the script notation, so a path pasted unescaped into the script text would end its quoted
// text early.
const std::u16string kModulePath = u"C:\\Program Files\\Zendrilux Pläne\\O'Neill\\TvnJAI.dll";

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If parsing fails,
// the caller gets an empty list instead of reading an empty optional.
std::vector<module::ScriptKey> ModuleScript() {
    auto keys = ParseRegistryScript(kModuleScriptText);
    EXPECT_TRUE(keys.has_value());
    return keys.value_or(std::vector<module::ScriptKey>{});
}

TEST(RegistryScriptTest, TheModuleScriptNamesTheClassKeysAndHowEachIsRemoved) {
    const auto keys = ModuleScript();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].name, "JAI.TavrinJAI.1");
    EXPECT_EQ(keys[1].name, "JAI.TavrinJAI");
    EXPECT_EQ(keys[2].name, "CLSID");
    // CLSID is shared with all other classes and must outlive the module, whereas the class key
    // below it is the module's own and goes with everything in it.
    EXPECT_EQ(keys[2].removal, KeyRemoval::kNoRemove);
    ASSERT_EQ(keys[2].subkeys.size(), 1u);
    const auto& class_key = keys[2].subkeys[0];
    EXPECT_EQ(class_key.name, "{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}");
    EXPECT_EQ(class_key.removal, KeyRemoval::kForceRemove);
    EXPECT_EQ(class_key.default_text, "TavrinJAI Class");
    // The subkeys are checked by position, so reordering them in the script means changing the
    // indices below.
    ASSERT_EQ(class_key.subkeys.size(), 5u);
    EXPECT_EQ(class_key.subkeys[2].name, "Programmable");
    EXPECT_EQ(class_key.subkeys[2].removal, KeyRemoval::kForceRemove);
    // A key without a default text is not the same as one with an empty text: here nothing is to
    // be written at all.
    EXPECT_FALSE(class_key.subkeys[2].default_text.has_value());
    ASSERT_EQ(class_key.subkeys[3].values.size(), 1u);
    EXPECT_EQ(class_key.subkeys[3].values[0].name, "ThreadingModel");
    EXPECT_EQ(class_key.subkeys[3].values[0].text, "Apartment");
}

TEST(RegistryScriptTest, QuotesMayHoldBracesAndDoubledQuotes) {
    // Inside quotes a doubled quote stands for a single one, and braces and equals signs are plain
    // text, so 'it''s {x} = y' yields it's {x} = y.
    const auto keys = ParseRegistryScript("HKCR { 'a key' = s 'it''s {x} = y' }");
    ASSERT_TRUE(keys.has_value());
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ((*keys)[0].name, "a key");
    EXPECT_EQ((*keys)[0].default_text, "it's {x} = y");
}

TEST(RegistryScriptTest, ScriptsOutsideTheNotationAreRefused) {
    const char* const broken[] = {
        "HKCU { A = s 'x' }",          // another root
        "HKCR { A = s 'x' ",           // no closing brace
        "HKCR { A = s 'x }",           // no closing quote
        "HKCR { A = d '1' }",          // a type the module does not use
        "HKCR { A = s x }",            // an unquoted text
        "HKCR { A { val = s 'x' } }",  // a value without a name
        "HKCR { NoRemove }",           // a flag without a key
        "HKCR { {7C620B64 = s 'x' }",  // an identifier without its brace
        "HKCR { A = s 'x' } }",        // a text after the last brace
    };
    for (const char* text : broken) {
        EXPECT_FALSE(ParseRegistryScript(text).has_value()) << text;
    }
}

TEST(RegistrarTest, RegistrationWritesEveryKeyWithTheModulePath) {
    FakeRegistry registry;
    ASSERT_TRUE(RegisterScript(ModuleScript(), kModulePath, registry));
    EXPECT_EQ(registry.Value("JAI.TavrinJAI.1", ""), u"TavrinJAI Class");
    EXPECT_EQ(registry.Value("JAI.TavrinJAI.1\\CLSID", ""),
              u"{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}");
    EXPECT_EQ(registry.Value("JAI.TavrinJAI\\CurVer", ""), u"JAI.TavrinJAI.1");
    const std::string class_key = kClassKey;
    EXPECT_EQ(registry.Value(class_key, ""), u"TavrinJAI Class");
    EXPECT_EQ(registry.Value(class_key + "\\InprocServer32", ""), kModulePath);
    EXPECT_EQ(registry.Value(class_key + "\\InprocServer32", "ThreadingModel"), u"Apartment");
    EXPECT_EQ(registry.Value(class_key + "\\TypeLib", ""),
              u"{A10B361F-262C-4F74-AA59-30BB33CA1B4E}");
    EXPECT_TRUE(registry.HasKey(class_key + "\\Programmable"));
    EXPECT_FALSE(registry.Value(class_key + "\\Programmable", "").has_value());
}

TEST(RegistrarTest, UnregistrationRemovesTheClassKeyWholeAndKeepsClsid) {
    FakeRegistry registry;
    // Stands for another class registered on the system; it has to survive.
    ASSERT_TRUE(registry.CreateKey("CLSID\\{00000000-1111-2222-3333-444444444444}"));
    const auto keys = ModuleScript();
    ASSERT_TRUE(RegisterScript(keys, kModulePath, registry));
    // The script does not name these keys, so removing only the named ones would leave them
    // behind. They go because the class key is deleted as a whole tree.
    ASSERT_TRUE(registry.CreateKey(std::string(kClassKey) + "\\Added\\By\\Someone"));
    ASSERT_TRUE(UnregisterScript(keys, registry));
    EXPECT_FALSE(registry.HasKey(kClassKey));
    EXPECT_FALSE(registry.HasKey("JAI.TavrinJAI.1"));
    EXPECT_FALSE(registry.HasKey("JAI.TavrinJAI"));
    EXPECT_TRUE(registry.HasKey("CLSID"));
    EXPECT_TRUE(registry.HasKey("CLSID\\{00000000-1111-2222-3333-444444444444}"));
}

// Every change of a registration may be the one the registry turns down: whichever it is,
// nothing of the registration stays, and what was there before it is untouched.
TEST(RegistrarTest, ARefusedChangeLeavesNoHalfRegistration) {
    const auto keys = ModuleScript();
    FakeRegistry counting;
    // An undisturbed run tells how many changes there are, so the loop still covers each of them
    // when the script grows.
    ASSERT_TRUE(RegisterScript(keys, kModulePath, counting));
    const std::size_t changes = counting.changes;
    // Guards against a count so low that the loop would test next to nothing.
    ASSERT_GT(changes, 10u);
    for (std::size_t failing = 1; failing <= changes; ++failing) {
        FakeRegistry registry;
        ASSERT_TRUE(registry.CreateKey("CLSID\\{00000000-1111-2222-3333-444444444444}"));
        // Creating the neighbour key was counted as a change; from 0, failing numbers the
        // registration's own changes.
        registry.changes = 0;
        // With failing = 3, changes 1 and 2 are made, the third is refused, and everything from
        // the fourth on is accepted again, which lets the undoing succeed.
        registry.failing_change = failing;
        EXPECT_FALSE(RegisterScript(keys, kModulePath, registry)) << "change " << failing;
        // The neighbour key has no values, so an empty map means that no value of the registration
        // is left.
        EXPECT_TRUE(registry.values.empty()) << "change " << failing;
        EXPECT_FALSE(registry.HasKey(kClassKey)) << "change " << failing;
        EXPECT_FALSE(registry.HasKey("JAI.TavrinJAI.1")) << "change " << failing;
        EXPECT_TRUE(registry.HasKey("CLSID\\{00000000-1111-2222-3333-444444444444}"));
    }
}

TEST(RegistrarTest, ASecondRegistrationReplacesTheFirst) {
    const auto keys = ModuleScript();
    FakeRegistry registry;
    ASSERT_TRUE(RegisterScript(keys, u"C:\\old\\TvnJAI.dll", registry));
    // Not named by the script, so it vanishes only if the second registration clears the old class
    // key instead of writing over it.
    ASSERT_TRUE(registry.CreateKey(std::string(kClassKey) + "\\Stale"));
    ASSERT_TRUE(RegisterScript(keys, kModulePath, registry));
    EXPECT_EQ(registry.Value(std::string(kClassKey) + "\\InprocServer32", ""), kModulePath);
    EXPECT_FALSE(registry.HasKey(std::string(kClassKey) + "\\Stale"));
}

TEST(RegistrarTest, UnregisteringWhatWasNeverRegisteredChangesNothing) {
    FakeRegistry registry;
    ASSERT_TRUE(registry.CreateKey("CLSID\\{00000000-1111-2222-3333-444444444444}"));
    // A copy of all keys, so a key added by the call would show as well as one removed.
    const auto keys_before = registry.keys;
    EXPECT_TRUE(UnregisterScript(ModuleScript(), registry));
    EXPECT_EQ(registry.keys, keys_before);
}

TEST(RegistrarTest, AKeyThatCannotBeRemovedIsReported) {
    const auto keys = ModuleScript();
    FakeRegistry registry;
    ASSERT_TRUE(RegisterScript(keys, kModulePath, registry));
    // The registration has used up the first numbers; starting again from 0 makes the first
    // removal the refused one.
    registry.changes = 0;
    registry.failing_change = 1;
    EXPECT_FALSE(UnregisterScript(keys, registry));
    // The other keys are removed all the same.
    EXPECT_FALSE(registry.HasKey(kClassKey));
}

}  // namespace
}  // namespace tvn::registration_test
