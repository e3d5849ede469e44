#include "platform/event.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// How a waiter in the hand-off tests below waits: alone on its event or among others, looking
// again first or sleeping at once (where a wake-up that is lost shows at every hand-off).
struct HandOff {
    const char* name;
    bool among_others;
    std::chrono::microseconds spin;
};
constexpr HandOff kHandOffs[] = {
    {"alone, looking again first", false, std::chrono::microseconds{50}},
    {"alone, sleeping at once", false, std::chrono::microseconds{0}},
    {"among others, looking again first", true, std::chrono::microseconds{50}},
    {"among others, sleeping at once", true, std::chrono::microseconds{0}},
};

// Waits for `event` as the hand-off says, with `others` beside it (after it) in a wait for any;
// true when `event` was set before the long time-out.
bool HandOffWait(const HandOff& how, ManualResetEvent& event,
                 std::span<ManualResetEvent* const> others) {
    if (!how.among_others) return WokenBeforeTimeout([&] { return event.Wait(kLongWait); });
    std::array<ManualResetEvent*, 4> list{&event};
    std::copy(others.begin(), others.end(), list.begin() + 1);
    return WokenBeforeTimeout(
        [&] { return WaitForAny(std::span(list.data(), others.size() + 1), kLongWait) == 0; });
}

// Two threads hand a turn back and forth `rounds` times, each resetting its own event before it
// sets the other's; the partner resets the answer `extra_resets` times more before it sets it.
// Fails when a set after a reset does not reach a waiter that is asleep or about to sleep.
void PlayHandOffs(const HandOff& how, int rounds, int extra_resets) {
    ManualResetEvent ping;
    ManualResetEvent pong;
    ManualResetEvent stop;
    ping.SetSpinLimit(how.spin);
    pong.SetSpinLimit(how.spin);
    std::atomic<int> answered{0};
    auto partner = Thread::Create([&] {
        const std::array<ManualResetEvent*, 2> list{&stop, &ping};
        while (WaitForAny(list, kLongWait) == 1) {
            ping.Reset();
            for (int reset = 0; reset < extra_resets; ++reset) pong.Reset();
            ++answered;
            pong.Set();
        }
    });
    ManualResetEvent idle;
    const std::array<ManualResetEvent*, 1> others{&idle};
    for (int round = 0; round < rounds; ++round) {
        pong.Reset();
        ping.Set();
        ASSERT_TRUE(HandOffWait(how, pong, others)) << how.name << ", round " << round;
    }
    stop.Set();
    ASSERT_TRUE(partner->Join(kInfinite));
    EXPECT_EQ(answered, rounds) << how.name;
}

TEST(WaitForAnyTest, EverySetAfterAResetWakesTheWaiter) {
    for (const HandOff& how : kHandOffs) PlayHandOffs(how, 2000, 0);
}

// A sleeper on an event is not forgotten when the event is reset, however often, while it
// sleeps: the next Set still wakes it.
TEST(WaitForAnyTest, ResetsWhileAThreadSleepsKeepItsWakeUp) {
    for (const HandOff& how : kHandOffs) PlayHandOffs(how, 1000, 3);
}

// A sleeping wait for several events is woken by each of them in turn, and reports the one set.
TEST(WaitForAnyTest, EachEventOfTheListWakesASleepingWait) {
    constexpr int kRounds = 600;
    std::array<ManualResetEvent, 3> events;
    ManualResetEvent answer;
    ManualResetEvent stop;
    for (auto& event : events) event.SetSpinLimit(std::chrono::microseconds{0});
    answer.SetSpinLimit(std::chrono::microseconds{0});
    const std::array<ManualResetEvent*, 3> list{&events[0], &events[1], &events[2]};
    std::atomic<int> next{0};
    auto setter = Thread::Create([&] {
        while (answer.Wait(kLongWait) && !stop.Wait(0)) {
            answer.Reset();
            events[static_cast<std::size_t>(next.load())].Set();
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        const int expected = round % 3;
        next = expected;
        answer.Set();
        int woken = kWaitFailed;
        ASSERT_TRUE(WokenBeforeTimeout([&] { return (woken = WaitForAny(list, kLongWait)) >= 0; }))
            << "round " << round;
        ASSERT_EQ(woken, expected) << "round " << round;
        events[static_cast<std::size_t>(expected)].Reset();
    }
    stop.Set();
    answer.Set();
    ASSERT_TRUE(setter->Join(kInfinite));
}

// A time-out ends a sleep on an event that is never set, alone or among others, looking again
// first or not.
TEST(WaitForAnyTest, ATimeOutEndsTheSleep) {
    for (const HandOff& how : kHandOffs) {
        ManualResetEvent never;
        ManualResetEvent other;
        never.SetSpinLimit(how.spin);
        const std::array<ManualResetEvent*, 2> list{&never, &other};
        const auto start = std::chrono::steady_clock::now();
        if (how.among_others) {
            EXPECT_EQ(WaitForAny(list, 20), kWaitTimeout) << how.name;
        } else {
            EXPECT_FALSE(never.Wait(20)) << how.name;
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20))
            << how.name;
    }
}

}  // namespace
}  // namespace tvn::platform
