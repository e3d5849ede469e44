/*
 * Feeds GpsClock hand-made readings, each with the local time of its arrival in microseconds, and
 * checks the offset (GPS time minus local time) and the status word that result. The tests pass
 * the local time in rather than read a clock, so ages and limits are hit to the microsecond. A
 * table of setting texts then goes through ParseGpsSettings, where a rejected text gives an empty
 * optional.
 */
#include "gpstime/gps_clock.h"

#include <gtest/gtest.h>

#include "gpstime/gps_settings.h"

namespace tvn::gpstime_test {
namespace {

using gpstime::GpsClock;
using gpstime::NmeaReading;

constexpr int64_t kSecond = 1'000'000;

NmeaReading TimeAt(int64_t seconds, int32_t microseconds = 0) {
    return {NmeaReading::Kind::kTime, seconds, microseconds};
}

TEST(GpsClock, ReportsNoTimeUntilTheFirstValidTime) {
    GpsClock clock;
    int64_t offset = 0;
    EXPECT_FALSE(clock.Offset(offset));
    clock.OnReading({NmeaReading::Kind::kNoFix, 0, 0}, 5 * kSecond);
    EXPECT_EQ(clock.Status(5 * kSecond), GpsClock::kNoTime);
    EXPECT_FALSE(clock.Offset(offset));
}

TEST(GpsClock, FollowsTheSamplesSmoothly) {
    GpsClock clock;
    clock.OnReading(TimeAt(1000), 10 * kSecond);  // offset 990 s
    int64_t offset = 0;
    ASSERT_TRUE(clock.Offset(offset));
    EXPECT_EQ(offset, 990 * kSecond);
    // A sample 80 ms later moves the offset by an eighth of that.
    clock.OnReading(TimeAt(1001, 80000), 11 * kSecond);
    ASSERT_TRUE(clock.Offset(offset));
    // The second sample gives 1001.08 - 11 = 990.08 s, 80000 us above the held offset, and an
    // eighth of that is 10000 us.
    EXPECT_EQ(offset, 990 * kSecond + 10000);
}

TEST(GpsClock, StartsAnewAfterThreeOutliersInARow) {
    GpsClock clock;
    clock.OnReading(TimeAt(1000), 10 * kSecond);
    for (int i = 1; i <= 2; ++i) {
        clock.OnReading(TimeAt(2000 + i), (10 + i) * kSecond);  // the receiver jumped
        int64_t offset = 0;
        ASSERT_TRUE(clock.Offset(offset));
        // The two samples give 2001 - 11 and 2002 - 12, both 1990 s, yet the offset must hold at
        // 990 s until a third one follows.
        EXPECT_EQ(offset, 990 * kSecond);
    }
    clock.OnReading(TimeAt(2003), 13 * kSecond);
    int64_t offset = 0;
    ASSERT_TRUE(clock.Offset(offset));
    EXPECT_EQ(offset, 1990 * kSecond);
}

TEST(GpsClock, StatusTellsTheFixAndItsAge) {
    GpsClock clock;
    clock.OnReading(TimeAt(1000), 10 * kSecond);
    EXPECT_EQ(clock.Status(10 * kSecond), GpsClock::kSynchronised);
    // The state sits in the lower 16 bits and the age of the last time, in whole seconds, above
    // them: 2.000001 s counts as 2.
    EXPECT_EQ(clock.Status(12 * kSecond + 1), GpsClock::kSynchronised | (2 << 16));
    EXPECT_EQ(clock.Status(13 * kSecond), GpsClock::kSynchronised | (3 << 16));
    // An age of exactly 3 s is still synchronised; one microsecond more loses the fix, while the
    // age shown stays 3.
    EXPECT_EQ(clock.Status(13 * kSecond + 1), GpsClock::kFixLost | (3 << 16));
    // The age of 99990 s is capped at 0x7FFF, which keeps the sign bit of the status clear.
    EXPECT_EQ(clock.Status(100000 * kSecond), GpsClock::kFixLost | (0x7FFF << 16));
    clock.OnReading(TimeAt(1004), 14 * kSecond);
    EXPECT_EQ(clock.Status(14 * kSecond), GpsClock::kSynchronised);
    clock.OnReading({NmeaReading::Kind::kNoFix, 0, 0}, 15 * kSecond);
    // A reading without a fix ends the synchronised state at once, at an age of 1 s, and does not
    // restart the age.
    EXPECT_EQ(clock.Status(15 * kSecond), GpsClock::kFixLost | (1 << 16));
}

struct SettingsCase {
    const char* text;
    bool valid;
    const char* device;
    uint32_t baud_rate;
};

class GpsSettingsText : public testing::TestWithParam<SettingsCase> {};

TEST_P(GpsSettingsText, NamesTheDeviceAndTheBaudRate) {
    const auto settings = gpstime::ParseGpsSettings(GetParam().text);
    ASSERT_EQ(settings.has_value(), GetParam().valid);
    if (!settings) return;
    EXPECT_EQ(settings->device, GetParam().device);
    EXPECT_EQ(settings->baud_rate, GetParam().baud_rate);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GpsSettingsText,
    testing::Values(SettingsCase{"COM3", true, "COM3", 4800},
                    SettingsCase{"/dev/ttyUSB0,9600", true, "/dev/ttyUSB0", 9600},
                    SettingsCase{"\\\\.\\COM10,115200", true, "\\\\.\\COM10", 115200},
                    SettingsCase{"", false, "", 0}, SettingsCase{",4800", false, "", 0},
                    SettingsCase{"COM3,", false, "", 0}, SettingsCase{"COM3,0", false, "", 0},
                    SettingsCase{"COM3,48x0", false, "", 0},
                    SettingsCase{"COM3,99999999999", false, "", 0}));

}  // namespace
}  // namespace tvn::gpstime_test
