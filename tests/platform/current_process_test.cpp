/*
 * Checks that a variable set in this process reads back, and that setting std::nullopt removes it
 * rather than leaving it empty.
 */
#include "platform/current_process.h"

#include <gtest/gtest.h>

#include <string>

namespace tvn::platform {
namespace {

TEST(EnvironmentTest, SetsAndRemovesVariables) {
    const std::string name = "TVN_TEST_" + std::to_string(CurrentProcessId());
    SetEnvironment(name, "value");
    EXPECT_EQ(GetEnvironment(name), "value");
    SetEnvironment(name, std::nullopt);
    EXPECT_EQ(GetEnvironment(name), std::nullopt);
}

}  // namespace
}  // namespace tvn::platform
