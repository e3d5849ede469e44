// The main of every test executable: isolates the process's registry store, object namespace
// and scratch folder, then either runs a child role or the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/process.h"

namespace tvn::test {
std::optional<int> RunChildIfRequested(int argc, char** argv);
}

namespace {

void IsolateProcess() {
    using tvn::platform::GetEnvironment;
    using tvn::platform::SetEnvironment;
    if (GetEnvironment("TVN_TEST_ISOLATED")) return;  // a child keeps its parent's
    const std::string id = std::to_string(tvn::platform::CurrentProcessId());
    const auto scratch = std::filesystem::temp_directory_path() / ("tvn-test-" + id);
    std::filesystem::create_directories(scratch);
    SetEnvironment("TVN_TEST_SCRATCH", scratch.string());
    SetEnvironment("TVN_REGISTRY", (scratch / "registry.reg").string());
    SetEnvironment("TVN_OBJECT_NAMESPACE", "tvn-test-" + id + "-");
    SetEnvironment("TVN_TEST_ISOLATED", "1");
}

}  // namespace

int main(int argc, char** argv) {
    IsolateProcess();
    if (const auto code = tvn::test::RunChildIfRequested(argc, argv)) return *code;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
