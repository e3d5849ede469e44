// tvnhost with letters beyond ASCII in every path it takes: the output folder, the module, the
// registry path and the camera file. Each reaches the system whole, and the messages show it as
// given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "grabber_module.h"
#include "path_text.h"
#include "platform/registry.h"
#include "support/test_environment.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// Each case supplies one name that a single parameterised test works into the module's folder, the
// camera file, the registry path and the output folder. The test then runs tvnhost three times: a
// grab checked through its summary, its CSV and the registry, an info run that must echo the
// module's path, and an info run on a module that does not exist. All three runs depend on the
// folder prepared at the start.
struct NameCase {
    const char* label;
    std::string name;  // UTF-8
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) {
    return out << c.label;
}

class TvnhostPaths : public testing::TestWithParam<NameCase> {};

TEST_P(TvnhostPaths, EveryPathReachesTheSystemWhole) {
    const std::string& name = GetParam().name;
    // The name goes through PathFromText because a path built straight from a std::string takes
    // the system's narrow encoding, which on Windows need not be UTF-8.
    const std::filesystem::path folder = NewFolder("paths") / PathFromText(name);
    std::filesystem::create_directories(folder);
    const std::filesystem::path module = folder / ModuleFileName();
    // The module is copied from beside tvnhost so that its own path carries the name; copy_file
    // creates no folders, so the folder has to exist first.
    std::filesystem::copy_file(PathFromText(TvnhostPath()).parent_path() / ModuleFileName(),
                               module);
    // A camera of this file only, so that its image shows that the file was read.
    const std::filesystem::path cameras = folder / PathFromText(name + ".json");
    WriteTextFile(cameras, R"({"cameras": [{"model": "CM-080GE", "serialNumber": "P7",
                      "macAddress": "00-0C-DF-04-00-07", "cameraIds": ["GigE::FD::7"],
                      "sensor": {"width": 64, "height": 8}, "features": "builtin"}]})");
    // The trailing backslash is needed: the check after the grab appends "JAI\\CM-080GE P7"
    // directly to this text.
    const std::string registry = tvn::test::UniqueRegistryPath() + name + "\\";
    const std::filesystem::path out = folder / PathFromText("frames " + name);

    const auto run = RunTvnhost({"--module", PathText(module), "--registry", registry, "grab", "-n",
                                 "2", "--progress", "none", "--out", PathText(out)},
                                {{"TVN_SIM_CAMERAS", PathText(cameras)}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(SummaryValue(run.out, "image").find("64 x 8 at (0, 0)"), 0u) << run.out;
    EXPECT_EQ(SummaryValue(run.out, "written"), "2 PNG files, frames.csv, in " + PathText(out))
        << run.out;
    // Three lines are the header and one row for each of the two frames.
    EXPECT_EQ(Lines(ReadFile(out / "frames.csv")).size(), 3u);
    EXPECT_TRUE(tvn::platform::RegistryKey::OpenExisting(tvn::platform::RegistryRoot::kCurrentUser,
                                                         registry + "JAI\\CM-080GE P7",
                                                         tvn::platform::RegistryAccess::kRead))
        << "no settings below " << registry;

    const auto info = RunTvnhost({"--module", PathText(module), "info"},
                                 {{"TVN_SIM_CAMERAS", PathText(cameras)}});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_EQ(Lines(info.out).front(), "module:             " + PathText(module));

    // A message names such a path as given.
    const std::filesystem::path missing = folder / PathFromText(name + ".dll");
    const auto failed = RunTvnhost({"--module", PathText(missing), "info"});
    EXPECT_EQ(failed.exit_code, 3);
    // Comparing the whole vector also requires that this is tvnhost's only error line.
    EXPECT_EQ(OwnErrorLines(failed),
              std::vector<std::string>{"tvnhost: the module " + PathText(missing) +
                                       " does not exist (--module gives another path)"});
}

INSTANTIATE_TEST_SUITE_P(Names, TvnhostPaths,
                         testing::Values(NameCase{"Accented", "Tëst Ördner café"},
                                         NameCase{"Greek", "Κάμερα Ω"},
                                         NameCase{"Cjk", "相机 カメラ"}),
                         [](const testing::TestParamInfo<NameCase>& param) {
                             // GoogleTest accepts only ASCII letters, digits and underscores here,
                             // so the label names the test, and each label must be unique.
                             return param.param.label;
                         });

}  // namespace
}  // namespace tvnhost::test
