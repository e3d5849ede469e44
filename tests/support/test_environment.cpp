/*
 * Gives tests names, registry keys and a scratch directory that do not clash with those of other
 * processes, and lets the test program run again as a child with a given role. The names combine
 * one tag per process with one shared counter. Roles have to be registered before the command line
 * is examined.
 */
#include "support/test_environment.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "platform/current_process.h"
#include "platform/registry.h"

namespace tvn::test {
namespace {

std::atomic<int> g_counter{0};

// Built on first use, so a registration made during another file's static initialisation finds the
// map ready.
std::map<std::string, ChildMain>& Children() {
    static std::map<std::string, ChildMain> children;
    return children;
}

std::atomic<bool> g_registry_used{false};

// The keys of this process below HKEY_CURRENT_USER. The Windows registry outlives the process.
std::string RegistryArea() {
    static const std::string area = "Software\\TavrinTest\\" + UniqueProcessTag();
    return area;
}

}  // namespace

std::string UniqueProcessTag() {
    static const std::string tag = [] {
        std::random_device random;
        // Process ids are reused, and registry keys can outlast a process, so random bits go with
        // the id. They fill 16 hex digits, and the 17th character is the terminating zero.
        const uint64_t bits = (static_cast<uint64_t>(random()) << 32) ^ random();
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
        return std::to_string(platform::CurrentProcessId()) + "-" + hex;
    }();
    return tag;
}

std::string UniqueRegistryPath() {
    g_registry_used = true;
    return RegistryArea() + "\\" + std::to_string(g_counter++) + "\\";
}

void RemoveRegistryArea() {
    // Skips the registry when no path was ever handed out.
    if (g_registry_used) {
        platform::DeleteRegistryKeyTree(platform::RegistryRoot::kCurrentUser, RegistryArea());
    }
}

std::string UniqueObjectName(const std::string& stem) {
    return stem + "-" + UniqueProcessTag() + "-" + std::to_string(g_counter++);
}

std::string ScratchDirectory() {
    static const std::string directory = [] {
        // A directory named by the environment is used as it is, without the process tag, so
        // processes given the same one share it.
        const auto base = platform::GetEnvironment("TVN_TEST_SCRATCH");
        std::filesystem::path path =
            base ? std::filesystem::path(*base)
                 : std::filesystem::temp_directory_path() / ("tvn-test-" + UniqueProcessTag());
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return directory;
}

// A role registered twice keeps the later function. The constant result lets a registration
// initialise a static variable.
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
        // An unknown role ends with 125 instead of falling through to the tests.
        if (found == Children().end()) return 125;
        // The child gets only what follows the role: "--tvn-child=x a b" passes a and b.
        return found->second(std::vector<std::string>(argv + i + 1, argv + argc));
    }
    return std::nullopt;
}

}  // namespace tvn::test
