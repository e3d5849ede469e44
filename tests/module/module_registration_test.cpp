#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "module_test_fixture.h"
#include "platform/current_process.h"
#include "platform/registry.h"

namespace tvn::module_test {
namespace {

using platform::RegistryAccess;
using platform::RegistryKey;
using platform::RegistryRoot;

constexpr const char* kClassKey = "CLSID\\{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}";

std::optional<std::string> ClassesRootText(const std::string& path, const std::string& name = {}) {
    const auto key =
        RegistryKey::OpenExisting(RegistryRoot::kClassesRoot, path, RegistryAccess::kRead);
    if (!key) return std::nullopt;
    return key->ReadString(name);
}

bool ClassesRootHas(const std::string& path) {
    return RegistryKey::OpenExisting(RegistryRoot::kClassesRoot, path, RegistryAccess::kRead) !=
           nullptr;
}

// DllRegisterServer in the host's own process: the script's keys under HKEY_CLASSES_ROOT of
// this test's registry (its own store natively, the build's Wine prefix under Wine).
class ModuleRegistrationTest : public ModuleTest {
protected:
    void TearDown() override { module_->UnregisterServer(); }
};

TEST_F(ModuleRegistrationTest, RegistrationWritesTheScriptWithTheModulePath) {
    ASSERT_EQ(module_->RegisterServer(), S_OK);
    const std::string class_key = kClassKey;
    EXPECT_EQ(ClassesRootText("JAI.TavrinJAI.1"), "TavrinJAI Class");
    EXPECT_EQ(ClassesRootText("JAI.TavrinJAI.1\\CLSID"), "{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}");
    EXPECT_EQ(ClassesRootText("JAI.TavrinJAI"), "TavrinJAI Class");
    EXPECT_EQ(ClassesRootText("JAI.TavrinJAI\\CLSID"), "{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}");
    EXPECT_EQ(ClassesRootText("JAI.TavrinJAI\\CurVer"), "JAI.TavrinJAI.1");
    EXPECT_EQ(ClassesRootText(class_key), "TavrinJAI Class");
    EXPECT_EQ(ClassesRootText(class_key + "\\ProgID"), "JAI.TavrinJAI.1");
    EXPECT_EQ(ClassesRootText(class_key + "\\VersionIndependentProgID"), "JAI.TavrinJAI");
    EXPECT_TRUE(ClassesRootHas(class_key + "\\Programmable"));
    EXPECT_EQ(ClassesRootText(class_key + "\\TypeLib"), "{A10B361F-262C-4F74-AA59-30BB33CA1B4E}");
    EXPECT_EQ(ClassesRootText(class_key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    const auto module_path = ClassesRootText(class_key + "\\InprocServer32");
    ASSERT_TRUE(module_path.has_value());
    EXPECT_TRUE(std::filesystem::path(*module_path).is_absolute()) << *module_path;
    EXPECT_TRUE(
        std::filesystem::equivalent(*module_path, host_support::ModulePathNextToExecutable()))
        << *module_path;
}

TEST_F(ModuleRegistrationTest, UnregistrationRemovesTheClassKeyAndKeepsClsid) {
    ASSERT_EQ(module_->RegisterServer(), S_OK);
    ASSERT_EQ(module_->RegisterServer(), S_OK);  // a second registration over the first
    ASSERT_EQ(module_->UnregisterServer(), S_OK);
    EXPECT_FALSE(ClassesRootHas(kClassKey));
    EXPECT_FALSE(ClassesRootHas("JAI.TavrinJAI.1"));
    EXPECT_FALSE(ClassesRootHas("JAI.TavrinJAI"));
    EXPECT_TRUE(ClassesRootHas("CLSID"));
    // And once more, with nothing left to remove.
    EXPECT_EQ(module_->UnregisterServer(), S_OK);
    EXPECT_TRUE(ClassesRootHas("CLSID"));
}

#if !defined(_WIN32)
// A module in a folder whose name has blanks and letters beyond ASCII registers that path as it
// is (the Windows build is shown the same under Wine's regsvr32).
TEST_F(ModuleRegistrationTest, AModulePathWithBlanksAndNonAsciiLettersIsRegisteredAsItIs) {
    const auto folder = std::filesystem::path(test::ScratchDirectory()) /
                        "Zendrilux Pl\u00e4ne \u041f\u0443\u0442\u044c";
    std::filesystem::create_directories(folder);
    const auto copy = folder / "libTvnJAI.so";
    std::filesystem::copy_file(host_support::ModulePathNextToExecutable(), copy,
                               std::filesystem::copy_options::overwrite_existing);
    const auto module = host_support::GrabberModule::Load(copy.string());
    ASSERT_TRUE(module);
    ASSERT_EQ(module->RegisterServer(), S_OK);
    EXPECT_EQ(ClassesRootText(std::string(kClassKey) + "\\InprocServer32"), copy.string());
    EXPECT_EQ(module->UnregisterServer(), S_OK);
    EXPECT_FALSE(ClassesRootHas(kClassKey));
}

// A store that cannot be written (its folder is a plain file): registration fails as a whole
// and the store keeps nothing of it.
TEST_F(ModuleRegistrationTest, AStoreThatRefusesWritesGetsNoHalfRegistration) {
    const auto blocker = std::filesystem::path(test::ScratchDirectory()) / "not-a-folder";
    std::ofstream(blocker) << "a file where the store's folder would be\n";
    const auto store = platform::GetEnvironment("TVN_REGISTRY");
    platform::SetEnvironment("TVN_REGISTRY", (blocker / "registry.reg").string());
    EXPECT_EQ(module_->RegisterServer(), SELFREG_E_CLASS);
    EXPECT_FALSE(ClassesRootHas("JAI.TavrinJAI.1"));
    EXPECT_FALSE(ClassesRootHas(kClassKey));
    platform::SetEnvironment("TVN_REGISTRY", store);
}
#endif

}  // namespace
}  // namespace tvn::module_test
