// The time source manager through a loaded grabber, as a host drives it: the test plug-ins are
// named in the registry store, images come from the simulated camera.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "module/module_test_fixture.h"
#include "platform/current_process.h"
#include "platform/debug_output.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "support/test_environment.h"
#include "test_time_sources.h"
#include "timesource/shared_timebase.h"
#include "waiting_file.h"

namespace tvn::timesource_test {
namespace {

using platform::RegistryKey;
using Time = std::tuple<int32_t, uint16_t, uint16_t>;
using Calls = std::vector<std::string>;

// Drives a loaded grabber on a simulated camera and checks which time or time code each image
// carries and which calls reach the plug-in. A test names a plug-in variant in the registry,
// creates the grabber and lets Grab run the start, the images and the stop. The results are held
// against readings of the shared timebase, the plug-in's own log or captured debug output.
// Registry values have to be written before the start that is to see them. A TestTimeSource held
// by a test shares the plug-in's state with the grabber and keeps the library loaded, so when it
// is created matters.
struct Image {
    const uint8_t* data;
    Time time;
    uint8_t code[4];
    uint64_t counter;  // the camera's frame counter
};

// Tuples compare from the left, which gives time order as long as both fractions stay below 1000:
// 5.999.999 sorts before 6.000.000.
Time TimeOf(const ImageHeader& header) {
    return {header.seconds, header.milliseconds, header.microseconds};
}

class TimeSourceTest : public module_test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_EQ(sim::Control::FreeRun(true), J_OK);
        ASSERT_EQ(sim::Control::MinimalFill(true), J_OK);
        key_ = RegistryKey::CreateOrOpen(platform::RegistryRoot::kCurrentUser, registry_path_,
                                         platform::RegistryAccess::kReadWrite);
        // A fatal failure in SetUp keeps the test body from running, so the tests use key_ without
        // checking it again.
        ASSERT_TRUE(key_);
        // Now reads through this attachment, so it has to be in place before a test takes its
        // first reading.
        clock_.AttachSharedTimebase();
    }

    void Use(const std::string& variant) {
        // A failure here returns from Use only; the calling test is marked as failed but runs on.
        ASSERT_TRUE(key_->WriteString("TimeSourceDLL", TestTimeSourcePath(variant)));
    }

    Time Now() {
        Time now;
        // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns
        // a value. The same holds for Grab.
        EXPECT_TRUE(clock_.GetTimebaseStamp(std::get<0>(now), std::get<1>(now), std::get<2>(now)));
        return now;
    }

    // Starts, takes `count` images and gives them back; stops unless told not to.
    std::vector<Image> Grab(ITavrinGenericGrabber* grabber, int count, bool stop = true) {
        std::vector<Image> images;
        // Later calls reuse the buffers of the first. The flag belongs to the fixture and not to
        // the grabber, so a test that creates a second grabber must set it back to false.
        if (!allocated_) {
            EXPECT_EQ(grabber->AllocateBuffers(4), S_OK);
            allocated_ = true;
        }
        EXPECT_EQ(grabber->StartGrab(), S_OK);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(grabber->QueueNextBuffer(), S_OK);
            ImageHeader* header = nullptr;
            const HRESULT read = grabber->GetNextImage(&header);
            EXPECT_TRUE(read == S_OK || read == S_FALSE) << read;  // S_FALSE: it had to wait
            host_support::TakeErrorInfo();
            // A missing image ends the loop but not the run: the stop below is still reached, and
            // the shorter result tells the caller.
            if (header == nullptr) break;
            // After the release the data pointer serves only as an address to compare with the
            // plug-in's log and must not be read through. What the tests need of the contents is
            // therefore copied while the image is still held.
            Image image{header->data, TimeOf(*header), {}, 0};
            std::memcpy(image.code, header->data, sizeof image.code);
            // Copied bytewise, since an offset into a byte buffer need not be aligned for a 64-bit
            // number.
            std::memcpy(&image.counter, header->data + sim::kFrameCounterOffset,
                        sizeof image.counter);
            images.push_back(image);
            EXPECT_EQ(grabber->ReleaseCurrentImage(), S_OK);
        }
        // With stop false the grabber is still running on return, which the tests of a replaced
        // plug-in and of a released grabber build on.
        if (stop) {
            EXPECT_EQ(grabber->StopGrab(), S_OK);
        }
        return images;
    }

    std::unique_ptr<RegistryKey> key_;
    SharedTimebase clock_;
    bool allocated_ = false;
};

// Every image's time lies between two readings of the shared timebase: the system clock.
void ExpectSystemTime(const std::vector<Image>& images, const Time& before, const Time& after) {
    for (const auto& image : images) {
        // Both bounds are inclusive, since a stamp can fall in the same microsecond as either
        // reading.
        EXPECT_LE(before, image.time);
        EXPECT_LE(image.time, after);
    }
}

// The library is held only by the grabber while it runs, so the log seen afterwards shows
// that the library stayed loaded from the first start to the last.
TEST_F(TimeSourceTest, CallsTheEntryPointsAtTheirMomentsAndKeepsTheLibraryAcrossStarts) {
    Use("recording");
    auto host = NewLoadedGrabber();
    EXPECT_EQ(Grab(host.grabber.Get(), 2).size(), 2u);
    EXPECT_EQ(Grab(host.grabber.Get(), 1).size(), 1u);

    // Created only after both grabs. An earlier one would keep the library loaded by itself, and
    // the log would look the same even if the grabber had freed the library between the starts.
    const TestTimeSource control;
    // The log ends without ClearEvents after the second stop, so the one in the middle belongs to
    // the second start: it is called on a plug-in that is already loaded, before Initialize.
    EXPECT_EQ(control.Calls(),
              (Calls{"Initialize", "ProcessImageData", "ProcessImageData", "Uninitialize",
                     "ClearEvents", "Initialize", "ProcessImageData", "Uninitialize"}));
}

TEST_F(TimeSourceTest, ThePlugInIsHandedEachImageAfterTheTimebaseStampAndStampsIt) {
    // Held from before the first start, so the stamp set here is already in place when the grabber
    // loads the same library.
    const TestTimeSource control;
    control.Set(1600000000, 250, 125);
    Use("recording");
    auto host = NewLoadedGrabber();
    // The two readings enclose the grab. The plug-in logs the header's time before overwriting it,
    // so the logged times must lie between them while the images carry the fixed stamp.
    const Time before = Now();
    const auto images = Grab(host.grabber.Get(), 2);
    const Time after = Now();

    ASSERT_EQ(images.size(), 2u);
    std::vector<std::string> handed;
    for (const auto& line : control.Log()) {
        if (line.rfind("ProcessImageData", 0) == 0) handed.push_back(line);
    }
    ASSERT_EQ(handed.size(), 2u);
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].time, Time(1600000000, 250, 125));
        char pointer[32];
        // The text form of %p differs between platforms, so the pointer is printed with the same
        // conversion as in the plug-in and compared as text.
        std::snprintf(pointer, sizeof pointer, "%p", static_cast<const void*>(images[i].data));
        // "ProcessImageData <pointer> <seconds>.<milliseconds>.<microseconds>"
        std::istringstream fields(handed[i]);
        std::string name;
        std::string seen;
        std::string time_text;
        fields >> name >> seen >> time_text;
        // For "12.034.005" the dots are at 2 and 6, which gives 12, "034" and "005"; std::stoi
        // reads base ten by default, so the leading zeros do no harm.
        const auto first_dot = time_text.find('.');
        const auto second_dot = time_text.find('.', first_dot + 1);
        // Covers a missing first dot as well: npos + 1 wraps to 0, so the second search starts
        // over and finds nothing either.
        ASSERT_NE(second_dot, std::string::npos) << handed[i];
        const int seconds = std::stoi(time_text.substr(0, first_dot));
        const int milliseconds =
            std::stoi(time_text.substr(first_dot + 1, second_dot - first_dot - 1));
        const int microseconds = std::stoi(time_text.substr(second_dot + 1));
        EXPECT_EQ(seen, pointer);
        const Time time(seconds, static_cast<uint16_t>(milliseconds),
                        static_cast<uint16_t>(microseconds));
        EXPECT_LE(before, time);
        EXPECT_LE(time, after);
    }
}

TEST_F(TimeSourceTest, HostQueriesReachThePlugInWhileItIsLoaded) {
    const TestTimeSource control;
    // Seconds 0 leaves the image times alone. The GPS answer 7 is neither 0 nor 1, so the check
    // further down shows the conversion.
    control.Set(0, 0, 0, 3, 7, 1);
    Use("recording");
    auto host = NewLoadedGrabber();
    // Neither expected answer is -1, so a query that left its output untouched would be noticed.
    LONG status = -1;
    LONG supported = -1;
    EXPECT_EQ(host.time_source->QuerySyncStatus(&status), S_OK);
    EXPECT_EQ(status, 0);  // nothing is loaded before the first start
    EXPECT_EQ(host.time_source->QueryGPSSupport(&supported), S_OK);
    EXPECT_EQ(supported, 0);

    Grab(host.grabber.Get(), 1);
    // The grab has already stopped here. Stopping uninitialises the plug-in but leaves it loaded,
    // so the queries still get its answers.
    EXPECT_EQ(host.time_source->QuerySyncStatus(&status), S_OK);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(host.time_source->QueryGPSSupport(&supported), S_OK);
    EXPECT_EQ(supported, 1);  // widened to 0 or 1
    LONG value = 77;
    // The flag is normalised on the way: 5 must arrive as 1 and 0 as 0, while the value 77 passes
    // unchanged.
    EXPECT_EQ(host.time_source->RequestGPSData(&value, 5), S_OK);
    EXPECT_EQ(host.time_source->RequestGPSData(&value, 0), S_OK);
    EXPECT_EQ(host.time_source->StopGPSData(), S_OK);
    const auto log = control.Log();
    // Only the tail is compared, as the lines before it come from the grab.
    EXPECT_EQ(Calls(log.end() - 5, log.end()),
              (Calls{"GetSynchronizationStatus", "IsGPSSupported", "GetGPSData 77 1",
                     "GetGPSData 77 0", "StopReadingGPSData"}));
}

// A registry setting that leads to no plug-in, so that the system clock stamps the images.
struct NoPlugInCase {
    const char* name;
    const char* value;  // null: no value
    bool logged;        // "Time Source: <value>"
};

class TimeSourceSystem : public TimeSourceTest, public testing::WithParamInterface<NoPlugInCase> {};

TEST_P(TimeSourceSystem, StampsWithTheSystemClock) {
    if (GetParam().value != nullptr) {
        ASSERT_TRUE(key_->WriteString("TimeSourceDLL", GetParam().value));
    }
    // Capturing begins before the grabber exists, so messages from its creation and from the start
    // are both seen.
    const platform::DebugCapture capture;
    auto host = NewLoadedGrabber();
    const Time before = Now();
    const auto images = Grab(host.grabber.Get(), 2);
    // The upper bound is read here, after Grab has returned, and so lies after the last image.
    ExpectSystemTime(images, before, Now());
    bool logged = false;
    // Searching backwards from position 0 can only match at the start of the line. With the colon
    // in the prefix, lines that begin "Time Source Manager:" do not count.
    for (const auto& line : capture.Lines()) logged = logged || line.rfind("Time Source:", 0) == 0;
    EXPECT_EQ(logged, GetParam().logged);
    LONG status = -1;
    LONG supported = -1;
    EXPECT_EQ(host.time_source->QuerySyncStatus(&status), S_OK);
    EXPECT_EQ(host.time_source->QueryGPSSupport(&supported), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(supported, 0);
}

// All three use the system clock, but only the explicit name is logged; an empty value behaves
// like a missing one.
INSTANTIATE_TEST_SUITE_P(Choices, TimeSourceSystem,
                         testing::Values(NoPlugInCase{"Missing", nullptr, false},
                                         NoPlugInCase{"Empty", "", false},
                                         NoPlugInCase{"System", "System", true}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// The variant is turned into a path and need not exist as a library; the message is looked for in
// the debug output.
struct FailureCase {
    const char* variant;
    const char* message;
};

class TimeSourceFailure : public TimeSourceTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(TimeSourceFailure, FallsBackToTheSystemClockWithItsMessage) {
    Use(GetParam().variant);
    const platform::DebugCapture capture;
    auto host = NewLoadedGrabber();
    const Time before = Now();
    // More than one image, because a plug-in that fails on the first must not end the stream. That
    // first image must carry the system time as well.
    const auto images = Grab(host.grabber.Get(), 3);
    EXPECT_EQ(images.size(), 3u);
    ExpectSystemTime(images, before, Now());
    EXPECT_TRUE(capture.Contains("Time Source: " + TestTimeSourcePath(GetParam().variant)));
    EXPECT_TRUE(capture.Contains(GetParam().message));
    LONG status = -1;
    EXPECT_EQ(host.time_source->QuerySyncStatus(&status), S_OK);
    EXPECT_EQ(status, 0);
}

// A function and not a constant list, since one case exists only on Windows. A library lacking an
// entry point gives the same message as one that is not there; a refused Initialize and a failure
// while an image is handled have messages of their own.
std::vector<FailureCase> Failures() {
    std::vector<FailureCase> cases{
        {"nameless", "Loading the time source failed. Defaulting to system clock."},
        {"missing", "Loading the time source failed. Defaulting to system clock."},
        {"not_ready", "Could not initialize the time source. Defaulting to system clock."},
        {"throwing", "The time source failed. Defaulting to system clock."}};
#if defined(_WIN32)
    cases.push_back({"faulting", "The time source failed. Defaulting to system clock."});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Variants, TimeSourceFailure, testing::ValuesIn(Failures()),
                         [](const auto& test_case) {
                             // The variant becomes part of the test's name, so it must be unique
                             // and consist of letters, digits and underscores.
                             return std::string(test_case.param.variant);
                         });

TEST_F(TimeSourceTest, AMissingLibraryIsNamedInTheDebugOutput) {
    Use("missing");
    const platform::DebugCapture capture;
    auto host = NewLoadedGrabber();
    Grab(host.grabber.Get(), 1);
    // Comes on top of the general fallback message, which does not say which file was tried.
    EXPECT_TRUE(
        capture.Contains("Time Source Manager: Failed to load " + TestTimeSourcePath("missing")));
}

// A folder or a FIFO (under Windows: a named pipe) named as the plug-in: the start goes on with
// the system clock instead of waiting on the FIFO for a writer, holding the camera.
TEST_F(TimeSourceTest, APlugInPathThatIsNoRegularFileStartsWithTheSystemClock) {
    const std::filesystem::path folder = test::ScratchDirectory();
    const WaitingFile waiting(folder);
    ASSERT_TRUE(waiting.Ready());
    auto host = NewLoadedGrabber();
    for (const std::string& path : {folder.string(), waiting.Path()}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(key_->WriteString("TimeSourceDLL", path));
        const platform::DebugCapture capture;
        const Time before = Now();
        const auto images = Grab(host.grabber.Get(), 2);
        EXPECT_EQ(images.size(), 2u);
        ExpectSystemTime(images, before, Now());
        EXPECT_TRUE(
            capture.Contains("Loading the time source failed. Defaulting to system clock."));
    }
    EXPECT_FALSE(waiting.Waited());
}

TEST_F(TimeSourceTest, APlugInWithoutTheOptionalEntryPointsStamps) {
    // The variant must be the one named in the registry: each is a library with its own state, and
    // a stamp set in "recording" would not be seen here.
    const TestTimeSource control("minimal");
    control.Set(1000, 1, 2);
    Use("minimal");
    auto host = NewLoadedGrabber();
    const auto images = Grab(host.grabber.Get(), 1);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].time, Time(1000, 1, 2));
}

// The plug-in that failed is uninitialised and never called again; the next images carry the
// system clock.
TEST_F(TimeSourceTest, AFailedPlugInIsUninitialisedAndNotCalledAgain) {
    std::vector<std::string> variants{"throwing"};
#if defined(_WIN32)
    variants.emplace_back("faulting");
#endif
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant);
        const TestTimeSource control(variant);
        Use(variant);
        auto host = NewLoadedGrabber();
        // The new grabber has no buffers yet, though the flag may still be set from the pass
        // before.
        allocated_ = false;
        Grab(host.grabber.Get(), 3);
        // Three images are taken but only the first is handed over, as that call fails. The single
        // Uninitialize shows that the later stop does not repeat it.
        EXPECT_EQ(control.Calls(), (Calls{"Initialize", "ProcessImageData", "Uninitialize"}));
    }
}

struct OffsetCase {
    // In microseconds, and may be negative.
    int32_t offset;
    Time expected;
};

class TimeSourceOffset : public TimeSourceTest, public testing::WithParamInterface<OffsetCase> {};

TEST_P(TimeSourceOffset, IsAddedToThePlugInsTimeWithCarries) {
    const TestTimeSource control;
    // One microsecond short of a full second, so that adding 1 carries through both fractions into
    // the seconds.
    control.Set(1000, 999, 999);
    Use("recording");
    // The registry holds an unsigned number, so a negative offset is stored in two's complement:
    // -1000000 becomes 0xFFF0BDC0 and has to be read back as signed.
    ASSERT_TRUE(key_->WriteDword("TimeSourceOffset", static_cast<uint32_t>(GetParam().offset)));
    auto host = NewLoadedGrabber();
    const auto images = Grab(host.grabber.Get(), 1);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].time, GetParam().expected);
}

// Worked from 1000.999.999: adding 2000001 us gives 1003.000.000, taking away a whole second
// borrows only from the seconds, and taking away 999999 us just clears both fractions.
INSTANTIATE_TEST_SUITE_P(Offsets, TimeSourceOffset,
                         testing::Values(OffsetCase{1, {1001, 0, 0}},
                                         OffsetCase{-1000000, {999, 999, 999}},
                                         OffsetCase{2000001, {1003, 0, 0}},
                                         OffsetCase{-999999, {1000, 0, 0}}));

struct TimeCodeCase {
    uint32_t mode;    // LTCTimeSourceMode
    uint32_t rate;    // the camera's time code rate, which the mode must match
    uint32_t offset;  // LTCTimeSourceOffset, as stored
    int frames;       // what the offset comes to
};

// The time code `frames` frames after the camera's code for frame `counter`, counted on a
// 24-hour clock: frames, seconds, minutes, hours, in binary-coded decimal.
std::vector<uint8_t> CodeAfter(uint64_t counter, int frames, uint32_t rate) {
    const int64_t day = int64_t{24} * 3600 * rate;
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again. Counter 3 with -16 frames at rate 30 gives -13, then 2591987, which is 23:59:59
    // and frame 17.
    const int64_t total = ((static_cast<int64_t>(counter) + frames) % day + day) % day;
    const auto bcd = [](int64_t value) {
        // The tens digit goes into the upper four bits: 59 becomes 5 * 16 + 9 = 0x59. Holds for 0
        // to 99, enough for each field at the rates used here.
        return static_cast<uint8_t>(value / 10 * 16 + value % 10);
    };
    const int64_t seconds = total / rate;
    // The hours need no remainder, because total is less than one day and they end at 23.
    return {bcd(total % rate), bcd(seconds % 60), bcd(seconds / 60 % 60), bcd(seconds / 3600)};
}

class TimeSourceTimeCode : public TimeSourceTest,
                           public testing::WithParamInterface<TimeCodeCase> {};

// The camera counts its frames from the start of the day; a negative offset on its first
// frames carries back through the hours into the day before.
TEST_P(TimeSourceTimeCode, IsAddedAtTheConfiguredFrameRate) {
    const TimeCodeCase& c = GetParam();
    ASSERT_EQ(sim::Control::TimeCode("", c.rate), J_OK);
    ASSERT_TRUE(key_->WriteDword("LTCTimeSourceMode", c.mode));
    ASSERT_TRUE(key_->WriteDword("LTCTimeSourceOffset", c.offset));
    auto host = NewLoadedGrabber();
    const auto images = Grab(host.grabber.Get(), 3);
    ASSERT_EQ(images.size(), 3u);
    for (const auto& image : images) {
        ASSERT_LT(image.counter, c.rate);  // the day wrap is reached
        // The expected code follows from each image's own counter, so the check does not depend on
        // which frames arrive.
        EXPECT_EQ(std::vector<uint8_t>(image.code, image.code + 4),
                  CodeAfter(image.counter, c.frames, c.rate))
            << "frame " << image.counter;
    }
}

// In 0xFFFFFFF0 the low byte 0xF0 is 240 - 256 = -16, and in 0xFFFFFF81 it is 129 - 256 = -127.
// The offset 45 at rate 30 carries forward instead, by one second and 15 frames. Mode 9 is
// expected to count at 24, like mode 2.
INSTANTIATE_TEST_SUITE_P(
    Rates, TimeSourceTimeCode,
    testing::Values(TimeCodeCase{0, 30, 0xFFFFFFF0, -16}, TimeCodeCase{1, 20, 0xFFFFFFF0, -16},
                    TimeCodeCase{2, 24, 0xFFFFFFF0, -16}, TimeCodeCase{9, 24, 0xFFFFFF81, -127},
                    TimeCodeCase{0, 30, 45, 45},
                    // only the low eight bits count, as a signed number
                    TimeCodeCase{0, 30, 0x00000105, 5}, TimeCodeCase{1, 20, 0x000001F0, -16}));

TEST_F(TimeSourceTest, NumbersOfAnotherTypeCountAsMissing) {
    const TestTimeSource control;
    control.Set(1000, 0, 0);
    Use("recording");
    const uint32_t offset = 5;
    // The same four bytes a DWORD would have, but stored as binary. If the type were ignored, the
    // image's time would come out as 1000.000.005.
    ASSERT_TRUE(key_->WriteBinary("TimeSourceOffset", &offset, sizeof offset));
    ASSERT_TRUE(key_->WriteString("LTCTimeSourceOffset", "5"));
    auto host = NewLoadedGrabber();
    const auto images = Grab(host.grabber.Get(), 1);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].time, Time(1000, 0, 0));
}

TEST_F(TimeSourceTest, AnExpandableNameIsExpanded) {
    const TestTimeSource control;
    control.Set(1000, 0, 0);
    const std::string path = TestTimeSourcePath("recording");
    // The separator stays with the file name: the variable gets the folder without it, and the
    // registry value continues with it after the closing percent sign.
    const std::size_t folder_end = path.find_last_of("/\\");
    platform::SetEnvironment("TVN_TEST_TIME_SOURCES", path.substr(0, folder_end));
    ASSERT_TRUE(key_->WriteExpandString("TimeSourceDLL",
                                        "%TVN_TEST_TIME_SOURCES%" + path.substr(folder_end)));
    auto host = NewLoadedGrabber();
    const auto images = Grab(host.grabber.Get(), 1);
    // Done before the assertions, since a failed ASSERT returns at once and would leave the
    // variable set for the tests that follow.
    platform::SetEnvironment("TVN_TEST_TIME_SOURCES", std::nullopt);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].time, Time(1000, 0, 0));
}

// A name that does not fit the 260-byte value is not read at all.
TEST_F(TimeSourceTest, AnOverlongNameCountsAsMissing) {
    std::string path = TestTimeSourcePath("recording");
    while (path.size() < 300) path.insert(0, "./");
    ASSERT_TRUE(key_->WriteString("TimeSourceDLL", path));
    const platform::DebugCapture capture;
    auto host = NewLoadedGrabber();
    const Time before = Now();
    const auto images = Grab(host.grabber.Get(), 1);
    ExpectSystemTime(images, before, Now());
    // Without the colon the prefix covers both "Time Source:" and "Time Source Manager:", so
    // neither a chosen name nor a failed load may be reported.
    for (const auto& line : capture.Lines()) EXPECT_NE(line.rfind("Time Source", 0), 0u) << line;
}

// A later start that names another plug-in, or the system clock, while the first is still
// initialised (the host started again without stopping): the first is uninitialised.
TEST_F(TimeSourceTest, AReplacedPlugInIsUninitialisedFirst) {
    for (const char* next : {"System", "minimal"}) {
        SCOPED_TRACE(next);
        const TestTimeSource control;
        Use("recording");
        auto host = NewLoadedGrabber();
        allocated_ = false;
        // Left running, so the first plug-in is still initialised when the next start reads the
        // changed name.
        Grab(host.grabber.Get(), 1, false);
        ASSERT_TRUE(key_->WriteString(
            "TimeSourceDLL", std::string(next) == "System" ? "System" : TestTimeSourcePath(next)));
        Grab(host.grabber.Get(), 1);
        const auto calls = control.Calls();
        // The second start calls ClearEvents on the old plug-in before it lets go of it, and does
        // not initialise it again. Comparing only the last four lines keeps the check independent
        // of anything logged in the earlier pass.
        EXPECT_EQ(Calls(calls.end() - 4, calls.end()),
                  (Calls{"Initialize", "ProcessImageData", "ClearEvents", "Uninitialize"}));
    }
}

TEST_F(TimeSourceTest, ThePlugInOfAGrabberReleasedWhileGrabbingIsUninitialised) {
    const TestTimeSource control;
    Use("recording");
    {
        auto host = NewLoadedGrabber();
        // The grabber is released at the end of this block while still running. The control object
        // outlives it and keeps the log readable.
        Grab(host.grabber.Get(), 1, false);
    }
    EXPECT_EQ(control.Calls(), (Calls{"Initialize", "ProcessImageData", "Uninitialize"}));
}

// Once the registry names the system clock again, nothing of the plug-in stays: its library
// is freed, so a new load finds its state new.
TEST_F(TimeSourceTest, BackToTheSystemClockThePlugInIsFreed) {
    // No TestTimeSource may exist during the grabs, as it would itself keep the library from being
    // freed.
    Use("recording");
    auto host = NewLoadedGrabber();
    Grab(host.grabber.Get(), 1);
    ASSERT_TRUE(key_->WriteString("TimeSourceDLL", "System"));
    Grab(host.grabber.Get(), 1);
    // A library still held by the grabber would show the lines of the first grab here; an empty
    // log means that this is a new load.
    const TestTimeSource control;
    EXPECT_TRUE(control.Log().empty());
}

// A library without every entry point is freed again at each start: once the test lets go of
// it, the library is gone and its mark with it.
TEST_F(TimeSourceTest, AnIncompleteLibraryIsFreedAtEveryStart) {
    Use("nameless");
    auto host = NewLoadedGrabber();
    {
        const TestTimeSource control("nameless");
        // Called directly, past the grabber, this leaves a line in the library's state that lasts
        // as long as any load of it does.
        control.Call("Initialize");  // the mark
        Grab(host.grabber.Get(), 1);
        Grab(host.grabber.Get(), 1);
    }
    // Had either start kept its load, this would reach the old copy and find the mark in its log.
    const TestTimeSource control("nameless");
    EXPECT_TRUE(control.Log().empty());
}

// The host's threads query while the stream thread drops the failing plug-in and the host's
// starts replace it: no query reaches a plug-in that is gone (the sanitizers watch).
TEST_F(TimeSourceTest, HostQueriesRaceTheStreamThreadDroppingThePlugIn) {
    Use("throwing");
    auto host = NewLoadedGrabber();
    std::atomic<bool> done{false};
    std::atomic<int> queries{0};
    // The answers are not checked, since they depend on whether a plug-in is loaded at that
    // moment. Everything is captured by reference, so both threads have to be joined before the
    // locals go.
    const auto query = [&] {
        while (!done.load()) {
            LONG status = 0;
            LONG supported = 0;
            LONG value = 1;
            host.time_source->QuerySyncStatus(&status);
            host.time_source->QueryGPSSupport(&supported);
            host.time_source->RequestGPSData(&value, 1);
            host.time_source->StopGPSData();
            ++queries;
        }
    };
    auto first = platform::Thread::Create(query);
    auto second = platform::Thread::Create(query);
    ASSERT_TRUE(first && second);
    // Each run initialises the plug-in again and has it fail on the first image, which gives the
    // queries twenty chances to meet the drop and the next start.
    for (int run = 0; run < 20; ++run) Grab(host.grabber.Get(), 2);
    // Must be set before the joins, because the query loops end on nothing else.
    done = true;
    EXPECT_TRUE(first->Join(10000));
    EXPECT_TRUE(second->Join(10000));
    // Makes sure that the queries really ran beside the grabs.
    EXPECT_GT(queries.load(), 0);
}

}  // namespace
}  // namespace tvn::timesource_test
