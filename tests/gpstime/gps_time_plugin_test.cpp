// The GPS time-source plug-in as the grabber loads it, fed with NMEA sentences through the far
// end of a serial line (a pseudo-terminal; a named pipe under Windows).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "module/module_test_fixture.h"
#include "nmea_test_support.h"
#include "platform/clock.h"
#include "platform/current_process.h"
#include "platform/registry.h"
#include "platform/serial_port.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "timesource/shared_timebase.h"
#include "timesource/time_stamp.h"

namespace tvn::gpstime_test {
namespace {

constexpr int64_t kSecond = 1'000'000;
// Between the sentence's arrival and the image's stamp the test reads the timebase twice; the
// images must carry the fed time within this much (reading thread, serial line, a slow Wine).
constexpr int64_t kToleranceUs = 250'000;
constexpr int32_t kStateMask = 0xFFFF;

std::string GpsPlugInPath() {
#if defined(_WIN32)
    const char* file = "TvnGpsTime.dll";
#else
    const char* file = "libTvnGpsTime.so";
#endif
    return (std::filesystem::path(platform::CurrentExecutablePath()).parent_path() / file).string();
}

int64_t MicrosecondsOf(const ImageHeader& header) {
    return int64_t{header.seconds} * kSecond + int64_t{header.milliseconds} * 1000 +
           header.microseconds;
}

class GpsTimeTest : public testing::Test {
protected:
    void SetUp() override {
        line_ = platform::SerialLineEnd::Create();
        ASSERT_TRUE(line_);
        timebase_.AttachSharedTimebase();
    }
    void TearDown() override { platform::SetEnvironment("TVN_GPS_TIME_PORT", std::nullopt); }

    int64_t Now() {
        ImageHeader header{};
        timebase_.GetTimebaseStamp(header.seconds, header.milliseconds, header.microseconds);
        return MicrosecondsOf(header);
    }

    // Waits (at most ten seconds) until `status` gives the state; the last status seen.
    template <typename Status>
    int32_t WaitForState(Status status, int32_t state) {
        int32_t seen = status();
        for (int i = 0; i < 1000 && (seen & kStateMask) != state; ++i) {
            platform::SleepMilliseconds(10);
            seen = status();
        }
        return seen;
    }

    bool Feed(const std::string& text) { return line_->Write(text); }

    std::unique_ptr<platform::SerialLineEnd> line_;
    SharedTimebase timebase_;
};

// The fed time: 2030-06-15 12:35:19.500 UTC.
constexpr int64_t kFedTimeUs = 1907757319 * kSecond + 500000;
const char* const kFedRmc = "GPRMC,123519.50,A,4807.038,N,01131.000,E,022.4,084.4,150630,003.1,W";

TEST_F(GpsTimeTest, NoFixThenAFixThenALostFixAndImagesInGpsTime) {
    platform::SetEnvironment("TVN_GPS_TIME_PORT", line_->DevicePath() + ",9600");
    CTimeStamp gps(platform::AnsiToUtf16(GpsPlugInPath()));
    ASSERT_TRUE(gps.IsLoaded());
    ASSERT_TRUE(gps.Initialize());
    EXPECT_TRUE(gps.IsGPSSupported());
    EXPECT_EQ(gps.GetSynchronizationStatus(), 0);

    ASSERT_TRUE(Feed(Sentence("GPRMC,123518.50,V,,,,,,,150630,,") + "\r\n"));
    ASSERT_TRUE(Feed("garbage\r\n\x01\x02\xFF$GPRMC,12\r\n"));
    const int64_t before = Now();
    ASSERT_TRUE(Feed(Sentence(kFedRmc) + "\r\n"));
    const auto status = [&] { return gps.GetSynchronizationStatus(); };
    EXPECT_EQ(WaitForState(status, 1) & kStateMask, 1);

    ImageHeader image{};
    timebase_.GetTimebaseStamp(image.seconds, image.milliseconds, image.microseconds);
    const int64_t stamped_at = MicrosecondsOf(image);
    ASSERT_TRUE(gps.ProcessImageData(&image));
    // GPS time now: the fed time plus what passed since it arrived.
    const int64_t expected = kFedTimeUs + (stamped_at - before);
    EXPECT_LE(MicrosecondsOf(image), expected);
    EXPECT_GE(MicrosecondsOf(image), expected - kToleranceUs);

    // A sentence with a broken checksum, an hour off, leaves the clock alone.
    std::string broken = Sentence("GPRMC,133519.50,A,,,,,,,150630,,");
    broken[broken.size() - 1] = broken[broken.size() - 1] == '0' ? '1' : '0';
    ASSERT_TRUE(Feed(broken + "\r\n" + Sentence("GPRMC,123520.50,V,,,,,,,150630,,") + "\r\n"));
    EXPECT_EQ(WaitForState(status, 2) & kStateMask, 2);
    ImageHeader later{};
    timebase_.GetTimebaseStamp(later.seconds, later.milliseconds, later.microseconds);
    const int64_t later_at = MicrosecondsOf(later);
    gps.ProcessImageData(&later);
    EXPECT_LE(MicrosecondsOf(later), kFedTimeUs + (later_at - before));
    EXPECT_GE(MicrosecondsOf(later), kFedTimeUs + (later_at - before) - kToleranceUs);

    EXPECT_EQ(gps.StopReadingGPSData(), 1);
    EXPECT_EQ(gps.StopReadingGPSData(), 0);
    gps.GetGPSData(0, 1);  // reads again
    EXPECT_EQ(gps.StopReadingGPSData(), 1);
    gps.Uninitialize();
}

TEST_F(GpsTimeTest, InitializeFailsWithoutADevice) {
    platform::SetEnvironment("TVN_GPS_TIME_PORT", test::ScratchDirectory() + "/no-such-device");
    CTimeStamp gps(platform::AnsiToUtf16(GpsPlugInPath()));
    ASSERT_TRUE(gps.IsLoaded());
    EXPECT_FALSE(gps.Initialize());
    EXPECT_EQ(gps.GetSynchronizationStatus(), 0);
}

// Through the grabber: the site names the plug-in and the receiver's port in the registry (the
// plug-in reads its setting below the host's base path), and every image carries GPS time.
class GpsTimeGrabberTest : public module_test::ModuleTest {};

TEST_F(GpsTimeGrabberTest, ImagesCarryTheFedTime) {
    auto line = platform::SerialLineEnd::Create();
    ASSERT_TRUE(line);
    SharedTimebase timebase;
    timebase.AttachSharedTimebase();
    const auto key = platform::RegistryKey::CreateOrOpen(
        platform::RegistryRoot::kCurrentUser, registry_path_, platform::RegistryAccess::kReadWrite);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteString("TimeSourceDLL", GpsPlugInPath()));
    ASSERT_TRUE(key->WriteString("GPSTimeSourcePort", line->DevicePath()));
    ASSERT_EQ(sim::Control::FreeRun(true), J_OK);
    ASSERT_EQ(sim::Control::MinimalFill(true), J_OK);

    auto host = NewLoadedGrabber();
    ITavrinGenericGrabber* grabber = host.grabber.Get();
    ASSERT_EQ(grabber->AllocateBuffers(2), S_OK);
    ASSERT_EQ(grabber->StartGrab(), S_OK);
    ImageHeader now{};
    timebase.GetTimebaseStamp(now.seconds, now.milliseconds, now.microseconds);
    const int64_t fed_at = MicrosecondsOf(now);
    ASSERT_TRUE(line->Write(Sentence(kFedRmc) + "\r\n"));
    LONG status = 0;
    for (int i = 0; i < 1000 && (status & kStateMask) != 1; ++i) {
        platform::SleepMilliseconds(10);
        host.time_source->QuerySyncStatus(&status);
    }
    EXPECT_EQ(status & kStateMask, 1);
    LONG supported = 0;
    host.time_source->QueryGPSSupport(&supported);
    EXPECT_EQ(supported, 1);

    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(grabber->QueueNextBuffer(), S_OK);
        ImageHeader* image = nullptr;
        const HRESULT read = grabber->GetNextImage(&image);
        ASSERT_TRUE(read == S_OK || read == S_FALSE);
        host_support::TakeErrorInfo();
        ASSERT_NE(image, nullptr);
        ImageHeader after{};
        timebase.GetTimebaseStamp(after.seconds, after.milliseconds, after.microseconds);
        EXPECT_GE(MicrosecondsOf(*image), kFedTimeUs - kToleranceUs);
        EXPECT_LE(MicrosecondsOf(*image), kFedTimeUs + (MicrosecondsOf(after) - fed_at));
        ASSERT_EQ(grabber->ReleaseCurrentImage(), S_OK);
    }
    ASSERT_EQ(grabber->StopGrab(), S_OK);
}

}  // namespace
}  // namespace tvn::gpstime_test
