#include "support/test_environment.h"

#include <atomic>
#include <filesystem>
#include <map>

#include "platform/process.h"
#include "platform/registry.h"

namespace tvn::test {
namespace {

std::atomic<int> g_counter{0};

std::map<std::string, ChildMain>& Children() {
    static std::map<std::string, ChildMain> children;
    return children;
}

}  // namespace

std::string UniqueRegistryPath() {
    // The Windows registry outlives the process and process ids come back, so the keys that an
    // earlier process with this id left behind are removed before the first one is handed out.
    static const std::string area = [] {
        const std::string path =
            "Software\\TavrinTest\\" + std::to_string(platform::CurrentProcessId());
        platform::DeleteRegistryKeyTree(platform::RegistryRoot::kCurrentUser, path);
        return path + "\\";
    }();
    return area + std::to_string(g_counter++) + "\\";
}

std::string UniqueObjectName(const std::string& stem) {
    return stem + "-" + std::to_string(platform::CurrentProcessId()) + "-" +
           std::to_string(g_counter++);
}

std::string ScratchDirectory() {
    static const std::string directory = [] {
        const auto base = platform::GetEnvironment("TVN_TEST_SCRATCH");
        std::filesystem::path path =
            base ? std::filesystem::path(*base)
                 : std::filesystem::temp_directory_path() /
                       ("tvn-test-" + std::to_string(platform::CurrentProcessId()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return directory;
}

bool RegisterChild(const std::string& role, ChildMain main) {
    Children()[role] = std::move(main);
    return true;
}

// Used by the test main.
std::optional<int> RunChildIfRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::string prefix = "--tvn-child=";
        if (argument.rfind(prefix, 0) != 0) continue;
        const std::string role = argument.substr(prefix.size());
        const auto found = Children().find(role);
        if (found == Children().end()) return 125;
        return found->second(std::vector<std::string>(argv + i + 1, argv + argc));
    }
    return std::nullopt;
}

}  // namespace tvn::test
