/*
 * Checks that the performance counter runs forward at the rate its frequency states, and that the
 * wall clock agrees with std::chrono.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/thread.h"

namespace tvn::platform {
namespace {

TEST(ClockTest, PerformanceCounterNeverGoesBackAndAdvancesWithTime) {
    const int64_t frequency = PerformanceFrequency();
    ASSERT_GT(frequency, 0);
    const int64_t start = PerformanceCounter();
    int64_t previous = start;
    for (int i = 0; i < 100000; ++i) {
        const int64_t now = PerformanceCounter();
        // Two readings in a row may be equal when the counter ticks more slowly than the loop
        // runs.
        ASSERT_GE(now, previous);
        previous = now;
    }
    SleepMilliseconds(20);
    // At 10,000,000 ticks a second this asks for 10,000 * 15 = 150,000 ticks.
    EXPECT_GE(PerformanceCounter() - start, frequency / 1000 * 15);  // at least 15 of the 20 ms
}

TEST(ClockTest, WallClockAgreesWithTheSystemClock) {
    const WallClock clock = ReadWallClock();
    const auto system = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t wall = int64_t{clock.seconds} * 1000 + clock.milliseconds;
    // The clocks are read one after the other, so a difference below one second is accepted.
    EXPECT_LT(std::llabs(system - wall), 1000);
    EXPECT_LT(clock.milliseconds, 1000);
    EXPECT_LE(std::abs(clock.timezone_minutes), 14 * 60);
    EXPECT_TRUE(clock.daylight == 0 || clock.daylight == 1);
}

}  // namespace
}  // namespace tvn::platform
