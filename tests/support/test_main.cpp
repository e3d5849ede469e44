// The main of every test executable: isolates the process's registry store, object namespace
// and scratch folder, then either runs a child role or the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/current_process.h"
#include "support/test_environment.h"

namespace tvn::test {
std::optional<int> RunChildIfRequested(int argc, char** argv);
}

namespace {

// Returns the scratch folder this process created, empty when it inherited its parent's.
std::filesystem::path IsolateProcess() {
    using tvn::platform::GetEnvironment;
    using tvn::platform::SetEnvironment;
    if (GetEnvironment("TVN_TEST_ISOLATED")) return {};  // a child keeps its parent's
    // Process ids come back (under Wine in every run), so the names carry a random part too: a
    // folder that exists already belongs to another process, and another name is drawn.
    std::filesystem::path scratch;
    std::string id;
    for (int attempt = 0; scratch.empty(); ++attempt) {
        id = tvn::test::UniqueProcessTag();
        if (attempt > 0) id += "-" + std::to_string(attempt);
        const auto candidate = std::filesystem::temp_directory_path() / ("tvn-test-" + id);
        if (std::filesystem::create_directories(candidate)) scratch = candidate;
    }
    SetEnvironment("TVN_TEST_SCRATCH", scratch.string());
    SetEnvironment("TVN_REGISTRY", (scratch / "registry.reg").string());
    SetEnvironment("TVN_OBJECT_NAMESPACE", "tvn-test-" + id + "-");
    SetEnvironment("TVN_TEST_ISOLATED", "1");
    return scratch;
}

}  // namespace

int main(int argc, char** argv) {
    const auto scratch = IsolateProcess();
    if (const auto code = tvn::test::RunChildIfRequested(argc, argv)) return *code;
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tvn::test::RemoveRegistryArea();
#if !defined(_WIN32)
    // Under Wine, removing a folder in which a killed child's output file was open can loop for
    // ever; there the scratch folders live in the build's private prefix and go with it.
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
#endif
    return result;
}
