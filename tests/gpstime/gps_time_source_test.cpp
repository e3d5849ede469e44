// The GPS time source on its own: which devices it opens as the receiver's line, and its reading
// thread against the host's calls.

#include "gpstime/gps_time_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gpstime/gps_settings.h"
#include "platform/current_process.h"
#include "platform/debug_output.h"
#include "platform/event.h"
#include "platform/serial_port.h"
#include "platform/thread.h"
#include "support/test_environment.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/unique_fd.h"
#endif

namespace tvn::gpstime_test {
namespace {

class GpsTimeSourceTest : public testing::Test {
protected:
    void TearDown() override {
        platform::SetEnvironment(gpstime::kGpsPortEnvironment, std::nullopt);
    }
    static void UsePort(const std::string& setting) {
        platform::SetEnvironment(gpstime::kGpsPortEnvironment, setting);
    }
};

// The host's property page asks for GPS data from its thread while the grabbing thread
// uninitialises the plug-in, just after the reading thread has stopped (the observer stands in
// for that thread's call). The request starts no reader on the device that is being closed.
TEST_F(GpsTimeSourceTest, AReadRequestWhileUninitializingStartsNoReaderOnTheClosedDevice) {
    const auto line = platform::SerialLineEnd::Create();
    ASSERT_TRUE(line);
    UsePort(line->DevicePath());
    gpstime::GpsTimeSource source;
    ASSERT_TRUE(source.Initialize());
    int requests = 0;
    bool started = false;
    source.SetReadingStoppedObserver([&] {
        ++requests;
        started = source.StartReading();
    });
    source.Uninitialize();
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(started);
    EXPECT_FALSE(source.StopReading());
    EXPECT_EQ(requests, 1);

    // Stopped by the host instead, the device stays open and reading starts again (on a line of
    // its own: the far end under Windows, a named pipe, takes one opening).
    const auto next_line = platform::SerialLineEnd::Create();
    ASSERT_TRUE(next_line);
    UsePort(next_line->DevicePath());
    ASSERT_TRUE(source.Initialize());
    EXPECT_TRUE(source.StopReading());
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(started);
    source.SetReadingStoppedObserver({});
    EXPECT_TRUE(source.StopReading());
}

// The same race on real threads, for the thread checker: a host thread asks for GPS data over and
// over while the grabbing thread initialises and uninitialises the plug-in. After the last
// Uninitialize no reader is left, whatever the interleaving.
TEST_F(GpsTimeSourceTest, ReadRequestsOfAnotherThreadDuringStartsAndStops) {
    gpstime::GpsTimeSource source;
    std::atomic<bool> done{false};
    std::atomic<int> requests{0};
    const auto host = platform::Thread::Create([&] {
        while (!done) {
            source.StartReading();
            ++requests;
        }
    });
    ASSERT_TRUE(host);
    for (int round = 0; round < 3; ++round) {
        const auto line = platform::SerialLineEnd::Create();
        ASSERT_TRUE(line);
        UsePort(line->DevicePath());
        EXPECT_TRUE(source.Initialize());
        // At least one request meets this round's reader.
        for (const int seen = requests; requests < seen + 2;) {
        }
        source.Uninitialize();
    }
    done = true;
    host->Join(platform::kInfinite);
    source.Uninitialize();
    EXPECT_FALSE(source.StopReading());
}

// A folder or a regular file named as the port is no receiver: Initialize fails and says why.
TEST_F(GpsTimeSourceTest, APortThatIsNoDeviceFailsInitialize) {
    const std::filesystem::path folder = test::ScratchDirectory();
    const auto file = folder / "not-a-port.txt";
    std::ofstream(file) << "$GPRMC\r\n";
    for (const std::string& port : {folder.string(), file.string()}) {
        SCOPED_TRACE(port);
        UsePort(port);
        const platform::DebugCapture debug;
        gpstime::GpsTimeSource source;
        EXPECT_FALSE(source.Initialize());
        EXPECT_TRUE(debug.Contains("GPS time: " + port + " is no serial device"));
        EXPECT_FALSE(source.StartReading());
        EXPECT_EQ(source.SynchronizationStatus(), 0);
    }
}

#if !defined(_WIN32)
speed_t LineSpeed(const std::string& device) {
    const platform::posix::UniqueFd fd(
        ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    termios settings{};
    if (!fd.valid() || ::tcgetattr(fd.get(), &settings) != 0) return B0;
    return ::cfgetispeed(&settings);
}

// Every rate of the terminal interface is set on the line; one it does not have fails
// Initialize with a line that names it, instead of a line at another rate where every sentence
// fails its checksum.
TEST_F(GpsTimeSourceTest, TheLineIsSetToTheRateOrInitializeFailsNamingIt) {
    const auto line = platform::SerialLineEnd::Create();
    ASSERT_TRUE(line);
    struct Rate {
        const char* baud;
        speed_t speed;
    };
    for (const Rate rate : {Rate{"1200", B1200}, Rate{"4800", B4800}, Rate{"115200", B115200},
                            Rate{"230400", B230400}, Rate{"460800", B460800},
                            Rate{"921600", B921600}, Rate{"4000000", B4000000}}) {
        SCOPED_TRACE(rate.baud);
        UsePort(line->DevicePath() + "," + rate.baud);
        gpstime::GpsTimeSource source;
        ASSERT_TRUE(source.Initialize());
        EXPECT_EQ(LineSpeed(line->DevicePath()), rate.speed);
        source.Uninitialize();
    }
    for (const char* baud : {"4000", "250000", "4000001", "4294967295"}) {
        SCOPED_TRACE(baud);
        UsePort(line->DevicePath() + "," + baud);
        const platform::DebugCapture debug;
        gpstime::GpsTimeSource source;
        EXPECT_FALSE(source.Initialize());
        EXPECT_TRUE(debug.Contains("GPS time: " + line->DevicePath() + " cannot be set to " + baud +
                                   " baud"));
        EXPECT_FALSE(source.StartReading());
    }
}
#endif

}  // namespace
}  // namespace tvn::gpstime_test
