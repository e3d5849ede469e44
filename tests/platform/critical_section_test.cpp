/*
 * Checks that a critical section counts the entries of its owner and keeps other threads out until
 * the last one is left.
 */
#include "platform/critical_section.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/event.h"
#include "platform/thread.h"

namespace tvn::platform {
namespace {

TEST(CriticalSectionTest, OwnerEntersAgainWhileOtherThreadsWait) {
    CriticalSection section;
    ManualResetEvent entered;
    section.Enter();
    section.Enter();  // re-entrant, as a Win32 critical section
    // Needs a thread of its own, since the owner would simply enter again.
    auto other = Thread::Create([&] {
        const CriticalSectionLock lock(section);
        entered.Set();
    });
    EXPECT_FALSE(entered.Wait(50));
    section.Leave();
    EXPECT_FALSE(entered.Wait(20));  // still entered once
    section.Leave();
    EXPECT_TRUE(entered.Wait(10000));
}

TEST(CriticalSectionTest, ExcludesConcurrentUpdates) {
    CriticalSection section;
    long counter = 0;
    std::vector<std::unique_ptr<Thread>> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        threads.push_back(Thread::Create([&] {
            for (int i = 0; i < 20000; ++i) {
                const CriticalSectionLock lock(section);
                // Reading and writing are separate steps, so two threads inside at once would lose
                // updates; 4 threads of 20000 rounds must give exactly 80000.
                const long seen = counter;
                counter = seen + 1;
            }
        }));
    }
    // The counter is a plain long, so it is read only after all threads have ended.
    for (auto& thread : threads) ASSERT_TRUE(thread->Join(kInfinite));
    EXPECT_EQ(counter, 80000);
}

}  // namespace
}  // namespace tvn::platform
