/*
 * Checks that a name has at most one holder and becomes free when the holder lets go or its
 * process is killed. The second case needs the child role holder-hold, which reports through a
 * file once it holds the name.
 */
#include "platform/holder_lock.h"

#include <gtest/gtest.h>

#include "child_process_helpers.h"
#include "support/test_environment.h"

namespace tvn::platform {
namespace {

using State = HolderLock::State;

// Takes the name, signals and holds it until killed.
const bool kHoldRegistered = test::RegisterChild("holder-hold", [](const auto& arguments) {
    const auto held = HolderLock::Take(arguments.at(0));
    // No ready file is made in this case, so the parent's WaitForReady returns false.
    if (!held) return 100;
    test::SignalReady(arguments.at(1));
    test::WaitUntilKilled();
});

TEST(HolderLockTest, ANameHasOneHolderAtATimeAndIsFreeAfterIt) {
    const std::string name = test::UniqueObjectName("holder");
    EXPECT_EQ(HolderLock::Query(name), State::kFree);
    auto held = HolderLock::Take(name);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(HolderLock::Query(name), State::kHeld);
    // A second Take is refused even in the holder's own process, and the attempt leaves the name
    // held.
    EXPECT_EQ(HolderLock::Take(name), nullptr);
    EXPECT_EQ(HolderLock::Query(name), State::kHeld);

    held.reset();
    EXPECT_EQ(HolderLock::Query(name), State::kFree);
    EXPECT_NE(HolderLock::Take(name), nullptr);
}

TEST(HolderLockTest, AKilledHoldersNameIsFreeToTheNextTaker) {
    const std::string name = test::UniqueObjectName("holder");
    const std::string ready = test::ScratchPath("ready");
    auto child = test::StartChild("holder-hold", {name, ready});
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(test::WaitForReady(ready));
    EXPECT_EQ(HolderLock::Query(name), State::kHeld);
    EXPECT_EQ(HolderLock::Take(name), nullptr);

    child->Kill();
    // Waits for the process to be gone, as the name may still be held just after Kill.
    child->Wait(test::kChildTimeout);
    EXPECT_EQ(HolderLock::Query(name), State::kFree);
    EXPECT_NE(HolderLock::Take(name), nullptr);
}

}  // namespace
}  // namespace tvn::platform
