#include "platform/event.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/thread.h"
#include "support/test_environment.h"

namespace tvn::platform {
namespace {

constexpr uint32_t kLongWait = 10000;  // ms; only reached when a wake-up is lost

// True when `wait` returned true before its time-out ran out: a wake-up that is lost and only
// ended by the time-out counts as a failure.
bool WokenBeforeTimeout(const std::function<bool()>& wait) {
    const auto start = std::chrono::steady_clock::now();
    return wait() &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kLongWait);
}

TEST(ManualResetEventTest, StaysSetUntilReset) {
    ManualResetEvent event;
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));  // a wait does not consume the signal
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
    EXPECT_TRUE(ManualResetEvent(true).Wait(0));
}

TEST(ManualResetEventTest, SetReleasesEveryWaiter) {
    ManualResetEvent event;
    std::atomic<int> released{0};
    std::vector<std::unique_ptr<Thread>> waiters;
    waiters.reserve(4);
    for (int i = 0; i < 4; ++i) {
        waiters.push_back(Thread::Create([&] {
            if (WokenBeforeTimeout([&] { return event.Wait(kLongWait); })) ++released;
        }));
    }
    SleepMilliseconds(20);  // lets the waiters block first, where a lost wake-up shows
    event.Set();
    for (auto& waiter : waiters) ASSERT_TRUE(waiter->Join(kInfinite));
    EXPECT_EQ(released, 4);
}

TEST(ManualResetEventTest, NamedEventsOfOneNameAreOneEvent) {
    const std::string name = test::UniqueObjectName("event");
    ManualResetEvent first(name, false);
    ManualResetEvent second(name, true);  // opens the existing event: its state stays
    ManualResetEvent other(test::UniqueObjectName("event"), false);
    EXPECT_FALSE(second.Wait(0));
    first.Set();
    EXPECT_TRUE(second.Wait(0));
    EXPECT_FALSE(other.Wait(0));
    second.Reset();
    EXPECT_FALSE(first.Wait(0));
}

TEST(ManualResetEventTest, NativeHandleSetsAndResetsTheEvent) {
    ManualResetEvent event;
    EXPECT_TRUE(SetNativeEvent(event.native_handle()));
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(ResetNativeEvent(event.native_handle()));
    EXPECT_FALSE(event.Wait(0));

    int not_an_event = 0;
    EXPECT_FALSE(SetNativeEvent(&not_an_event));
    EXPECT_FALSE(SetNativeEvent(nullptr));
    EXPECT_FALSE(ResetNativeEvent(nullptr));
}

TEST(WaitForAnyTest, ReturnsTheLowestSetPosition) {
    struct Case {
        std::vector<int> set;
        int expected;
    };
    const Case cases[] = {{{0}, 0}, {{2}, 2}, {{2, 1}, 1}, {{0, 1, 2}, 0}, {{}, kWaitTimeout}};
    for (const Case& c : cases) {
        std::array<ManualResetEvent, 3> events;
        for (const int position : c.set) events[position].Set();
        const std::array<ManualResetEvent*, 3> list{&events[0], &events[1], &events[2]};
        EXPECT_EQ(WaitForAny(list, 10), c.expected) << "set: " << c.set.size() << " events";
    }
}

TEST(WaitForAnyTest, FailsForAnEmptyOrNullListOrMoreThan64Events) {
    ManualResetEvent event(true);
    EXPECT_EQ(WaitForAny({}, 0), kWaitFailed);
    const std::array<ManualResetEvent*, 2> with_null{&event, nullptr};
    EXPECT_EQ(WaitForAny(with_null, 0), kWaitFailed);
    std::array<ManualResetEvent, 65> many;
    many[64].Set();
    std::array<ManualResetEvent*, 65> list{};
    for (std::size_t i = 0; i < many.size(); ++i) list[i] = &many[i];
    EXPECT_EQ(WaitForAny(list, 0), kWaitFailed);
    EXPECT_EQ(WaitForAny(std::span(list.data(), 64), 0), kWaitTimeout);
    many[63].Set();
    EXPECT_EQ(WaitForAny(std::span(list.data(), 64), 0), 63);
}

TEST(WaitForAnyTest, WakesWhenAnotherThreadSetsAnEvent) {
    std::array<ManualResetEvent, 3> events;
    const std::array<ManualResetEvent*, 3> list{&events[0], &events[1], &events[2]};
    auto setter = Thread::Create([&] {
        SleepMilliseconds(20);  // lets the main thread block first
        events[2].Set();
    });
    EXPECT_EQ(WaitForAny(list, kLongWait), 2);
    EXPECT_EQ(WaitForAny(list), 2);  // stays set
}

// A Set that lands between a waiter's check and its sleep must still wake it.
TEST(WaitForAnyTest, NoSetIsMissedWhileTheWaitBegins) {
    for (int round = 0; round < 300; ++round) {
        ManualResetEvent idle;
        ManualResetEvent target;
        const std::array<ManualResetEvent*, 2> list{&idle, &target};
        auto setter = Thread::Create([&] { target.Set(); });
        ASSERT_EQ(WaitForAny(list, kLongWait), 1) << "round " << round;
        ManualResetEvent single;
        auto single_setter = Thread::Create([&] { single.Set(); });
        ASSERT_TRUE(WokenBeforeTimeout([&] { return single.Wait(kLongWait); }))
            << "round " << round;
    }
}

// Two threads hand a turn back and forth, each resetting its own event before it sets the
// other's: every set after a reset must reach a waiter that is asleep or about to sleep.
TEST(WaitForAnyTest, EverySetAfterAResetWakesTheWaiter) {
    constexpr int kRounds = 2000;
    ManualResetEvent ping;
    ManualResetEvent pong;
    ManualResetEvent stop;
    std::atomic<int> answered{0};
    auto partner = Thread::Create([&] {
        const std::array<ManualResetEvent*, 2> list{&stop, &ping};
        while (WaitForAny(list, kLongWait) == 1) {
            ping.Reset();
            ++answered;
            pong.Set();
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        pong.Reset();
        ping.Set();
        ASSERT_TRUE(WokenBeforeTimeout([&] { return pong.Wait(kLongWait); })) << "round " << round;
    }
    stop.Set();
    ASSERT_TRUE(partner->Join(kInfinite));
    EXPECT_EQ(answered, kRounds);
}

}  // namespace
}  // namespace tvn::platform
