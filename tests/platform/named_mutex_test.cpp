/*
 * Checks that a named mutex excludes other handles, threads and processes, and that its owner may
 * lock it again. A test holds the mutex, itself or through the child role mutex-hold, while a
 * Contender tries to lock it on another thread; the acquired event shows when that succeeds.
 */
#include "platform/named_mutex.h"

#include <gtest/gtest.h>

#include "child_process_helpers.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "support/test_environment.h"

namespace tvn::platform {
namespace {

// Takes the mutex, signals and holds it until killed.
const bool kHoldRegistered = test::RegisterChild("mutex-hold", [](const auto& arguments) {
    auto mutex = NamedMutex::Open(arguments.at(0));
    if (!mutex || !mutex->Lock()) return 100;
    test::SignalReady(arguments.at(1));
    test::WaitUntilKilled();
});

// Locks `mutex` on another thread; `acquired` is set once the lock is held, and the lock is
// given back when `release` is set.
struct Contender {
    // Members are initialized in the order of their declaration, so both events exist before the
    // thread that uses them starts.
    explicit Contender(NamedMutex& mutex)
        : thread(Thread::Create([this, &mutex] {
              const NamedMutexLock lock(mutex);
              // Leaves acquired unset, so a failed lock shows up as a time-out in the test.
              if (!lock.held()) return;
              acquired.Set();
              release.Wait();
          })) {}
    // Lets the thread leave its wait; otherwise joining it would not end.
    ~Contender() { release.Set(); }
    ManualResetEvent acquired;
    ManualResetEvent release;
    std::unique_ptr<Thread> thread;  // last: joined before the events go
};

TEST(NamedMutexTest, TwoHandlesOfOneNameExcludeEachOther) {
    const std::string name = test::UniqueObjectName("mutex");
    auto first = NamedMutex::Open(name);
    auto second = NamedMutex::Open(name);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->Lock());
    // Declared after the handles and so destroyed before them, while the mutex it refers to still
    // exists.
    Contender contender(*second);
    EXPECT_FALSE(contender.acquired.Wait(50));
    first->Unlock();
    EXPECT_TRUE(contender.acquired.Wait(10000));
}

TEST(NamedMutexTest, OneHandleExcludesOtherThreadsAndIsRecursiveForItsOwner) {
    auto mutex = NamedMutex::Open(test::UniqueObjectName("mutex"));
    ASSERT_NE(mutex, nullptr);
    ASSERT_TRUE(mutex->Lock());
    // The second lock does not block its owner, but it takes two calls of Unlock to let the
    // contender in.
    ASSERT_TRUE(mutex->Lock());
    Contender contender(*mutex);
    EXPECT_FALSE(contender.acquired.Wait(50));
    mutex->Unlock();
    EXPECT_FALSE(contender.acquired.Wait(20));  // still held once
    mutex->Unlock();
    EXPECT_TRUE(contender.acquired.Wait(10000));
}

TEST(NamedMutexTest, ExcludesAnotherProcessUntilItsHolderDies) {
    const std::string name = test::UniqueObjectName("mutex");
    const std::string ready = test::ScratchPath("ready");
    auto child = test::StartChild("mutex-hold", {name, ready});
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(test::WaitForReady(ready));
    auto mutex = NamedMutex::Open(name);
    ASSERT_NE(mutex, nullptr);
    Contender contender(*mutex);
    EXPECT_FALSE(contender.acquired.Wait(100));
    // The child never unlocks. The contender must be given the mutex through the death of its
    // holder, and held() has to be true for it.
    child->Kill();
    EXPECT_TRUE(contender.acquired.Wait(10000));
}

}  // namespace
}  // namespace tvn::platform
