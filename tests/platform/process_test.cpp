/*
 * Starts this executable again in small child roles and checks the exit code, environment,
 * time-out and kill handling of ChildProcess. The roles are registered by initializing the
 * constants below, which happens in the child as well, so parent and child know the same names.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include "platform/current_process.h"

#include "child_process_helpers.h"
#include "support/test_environment.h"

namespace tvn::platform {
namespace {

// Exits with the code given, or with 0 when the variable has the value given.
const bool kExitRegistered = test::RegisterChild(
    "exit-with", [](const auto& arguments) { return std::stoi(arguments.at(0)); });
const bool kEnvironmentRegistered =
    test::RegisterChild("check-environment", [](const auto& arguments) {
        // An unset variable compares unequal to any string, so it gives 1 just as a wrong value
        // does.
        return GetEnvironment(arguments.at(0)) == arguments.at(1) ? 0 : 1;
    });
// The written return type is needed: without a return statement the lambda would otherwise return
// void.
const bool kBlockRegistered =
    test::RegisterChild("block", [](const auto&) -> int { test::WaitUntilKilled(); });

TEST(ChildProcessTest, ReportsTheExitCode) {
    auto child = test::StartChild("exit-with", {"17"});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Wait(test::kChildTimeout), 17);
    // The exit code stays available after the first wait has reported it.
    EXPECT_EQ(child->Wait(0), 17);
}

TEST(ChildProcessTest, ChildSeesTheAddedEnvironment) {
    // The space and the equals sign in the value must survive both as an argument and in the
    // environment.
    auto child = test::StartChild("check-environment", {"TVN_TEST_VALUE", "a b=c"},
                                  {{"TVN_TEST_VALUE", "a b=c"}});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Wait(test::kChildTimeout), 0);
}

TEST(ChildProcessTest, WaitTimesOutUntilTheChildIsKilled) {
    auto child = test::StartChild("block", {});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Wait(20), std::nullopt);
    child->Kill();
    EXPECT_TRUE(child->Wait(test::kChildTimeout).has_value());
}

TEST(ChildProcessTest, MissingProgramIsNotStarted) {
    EXPECT_EQ(ChildProcess::Spawn(test::ScratchPath("no-such-program"), {}), nullptr);
}

}  // namespace
}  // namespace tvn::platform
