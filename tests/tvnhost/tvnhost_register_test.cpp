// tvnhost registering the module as a COM server and, on Windows, creating the grabber through
// the registered class, as a host finds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "grabber_module.h"
#include "platform/current_process.h"
#include "platform/registry.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

using tvn::platform::RegistryAccess;
using tvn::platform::RegistryKey;
using tvn::platform::RegistryRoot;

constexpr const char* kServerKey = "CLSID\\{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}\\InprocServer32";

bool ClassRegistered() {
    return RegistryKey::OpenExisting(RegistryRoot::kClassesRoot, kServerKey,
                                     RegistryAccess::kRead) != nullptr;
}

// Registration changes the registry the tests share (under Wine, the build's prefix): it is
// always undone.
class TvnhostRegister : public ::testing::Test {
protected:
    void TearDown() override { RunTvnhost({"unregister"}); }
};

TEST_F(TvnhostRegister, RegistersAndUnregistersTheModuleBesideIt) {
    const auto registered = RunTvnhost({"register"});
    ASSERT_EQ(registered.exit_code, 0) << registered.err;
    EXPECT_TRUE(registered.out.starts_with("registered ")) << registered.out;
    ASSERT_TRUE(ClassRegistered());
    const auto key =
        RegistryKey::OpenExisting(RegistryRoot::kClassesRoot, kServerKey, RegistryAccess::kRead);
    ASSERT_TRUE(key);
    const auto path = key->ReadString("");
    ASSERT_TRUE(path.has_value());
    const auto beside =
        std::filesystem::path(tvn::platform::CurrentExecutablePath()).parent_path() /
        ModuleFileName();
    EXPECT_TRUE(std::filesystem::equivalent(*path, beside)) << *path;

    const auto unregistered = RunTvnhost({"unregister"});
    ASSERT_EQ(unregistered.exit_code, 0) << unregistered.err;
    EXPECT_FALSE(ClassRegistered());
    // Once more, with nothing registered: still a success.
    EXPECT_EQ(RunTvnhost({"unregister"}).exit_code, 0);
}

TEST_F(TvnhostRegister, AMissingModuleIsAModuleFailure) {
    const auto run =
        RunTvnhost({"--module", (NewFolder("register") / "none").string(), "register"});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_FALSE(ClassRegistered());
}

#if defined(_WIN32)
TEST_F(TvnhostRegister, GrabsThroughTheRegisteredClass) {
    ASSERT_EQ(RunTvnhost({"register"}).exit_code, 0);
    const auto info = RunTvnhost({"info"});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("the registered class JAI.TavrinJAI.1"), std::string::npos) << info.out;

    const auto folder = NewFolder("registered");
    const auto run = RunTvnhost(
        {"grab", "--frames", "25", "--out", (folder / "out").string(), "--progress", "none"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // One file per image (PNG where the build has an encoder), and the CSV.
    int images = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "out")) {
        const auto extension = entry.path().extension();
        if (extension == ".png" || extension == ".raw") ++images;
    }
    EXPECT_EQ(images, 25);
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "frames.csv"));
}
#endif

}  // namespace
}  // namespace tvnhost::test
