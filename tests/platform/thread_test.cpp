/*
 * Checks creating, joining, suspending, identifying and destroying threads by effects the test can
 * see: an event or an atomic that the thread body touches. The bodies capture locals by reference,
 * so those locals are declared before the thread object and outlive it.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/event.h"

namespace tvn::platform {
namespace {

TEST(ThreadTest, JoinTimesOutWhileTheThreadRunsAndSucceedsOnceItEnds) {
    ManualResetEvent release;
    auto thread = Thread::Create([&] { release.Wait(); });
    ASSERT_NE(thread, nullptr);
    // The body is still blocked on the event, so the 20 ms must run out. A join that timed out
    // leaves the thread joinable for the calls below.
    EXPECT_FALSE(thread->Join(20));
    release.Set();
    EXPECT_TRUE(thread->Join(kInfinite));
    // Joining an ended thread again succeeds, even with no time to wait.
    EXPECT_TRUE(thread->Join(0));
}

TEST(ThreadTest, SuspendedThreadRunsOnlyAfterResume) {
    ManualResetEvent ran;
    auto thread = Thread::Create([&] { ran.Set(); }, Thread::Start::kSuspended);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(ran.Wait(50));
    EXPECT_FALSE(thread->Join(0));
    thread->Resume();
    EXPECT_TRUE(ran.Wait(10000));
    EXPECT_TRUE(thread->Join(kInfinite));
}

TEST(ThreadTest, ThreadDestroyedWhileSuspendedNeverRuns) {
    std::atomic<bool> ran{false};
    Thread::Create([&] { ran = true; }, Thread::Start::kSuspended).reset();
    EXPECT_FALSE(ran);
}

TEST(ThreadTest, IdIsTheThreadsOwnId) {
    std::atomic<uint32_t> seen{0};
    auto thread = Thread::Create([&] { seen = CurrentThreadId(); }, Thread::Start::kSuspended);
    const uint32_t id = thread->id();  // known before the thread runs
    thread->Resume();
    // The join puts the body's store before the read of seen.
    ASSERT_TRUE(thread->Join(kInfinite));
    EXPECT_EQ(seen, id);
    EXPECT_NE(id, CurrentThreadId());
}

TEST(ThreadTest, DestructorWaitsForTheThread) {
    std::atomic<bool> finished{false};
    auto thread = Thread::Create([&] {
        SleepMilliseconds(30);  // makes a destructor that does not wait show
        finished = true;
    });
    thread.reset();
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace tvn::platform
