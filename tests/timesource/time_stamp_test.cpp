#include "timesource/time_stamp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/text.h"
#include "support/test_environment.h"
#include "test_time_sources.h"
#include "waiting_file.h"

namespace tvn::timesource_test {
namespace {

using platform::AnsiToUtf16;
using testing::ElementsAre;

std::u16string WidePath(const std::string& variant) {
    return AnsiToUtf16(TestTimeSourcePath(variant));
}

TEST(TimeStamp, CallsEveryEntryPointOfACompletePlugIn) {
    const TestTimeSource control;
    ASSERT_TRUE(control.Loaded());
    // Values that differ from each other reveal swapped fields: 1234, 5 and 6 come back in the
    // header, -7 as the synchronization status.
    control.Set(1234, 5, 6, -7, 1, 1);
    CTimeStamp source(WidePath("recording"));
    ASSERT_TRUE(source.IsLoaded());

    EXPECT_TRUE(source.Initialize());
    source.ClearEvents();
    uint8_t data[4] = {};
    // The stamp going in (10, 20, 30) differs from the one the plug-in is set to return, so the
    // checks below prove that the header was overwritten.
    ImageHeader header{data, nullptr, nullptr, 10, 20, 30};
    EXPECT_TRUE(source.ProcessImageData(&header));
    EXPECT_EQ(header.seconds, 1234);
    EXPECT_EQ(header.milliseconds, 5);
    EXPECT_EQ(header.microseconds, 6);
    EXPECT_EQ(source.GetSynchronizationStatus(), -7);
    EXPECT_TRUE(source.IsGPSSupported());
    source.GetGPSData(-5, 1);
    EXPECT_EQ(source.StopReadingGPSData(), 1);
    source.Uninitialize();

    char handed[64];
    // The address of `data` changes from run to run, so the expected entry is built here. The
    // stamp 10, 20, 30 is logged as 10.020.030, its last two parts padded to three digits.
    std::snprintf(handed, sizeof handed, "ProcessImageData %p 10.020.030",
                  static_cast<void*>(data));
    // ElementsAre wants exactly these entries in this order, so a call that is doubled, missing or
    // made by the constructor fails the test.
    EXPECT_THAT(
        control.Log(),
        ElementsAre("Initialize", "ClearEvents", handed, "GetSynchronizationStatus",
                    "IsGPSSupported", "GetGPSData -5 1", "StopReadingGPSData", "Uninitialize"));
}

struct LoadCase {
    const char* variant;
    bool loaded;
};

class TimeStampLoad : public testing::TestWithParam<LoadCase> {};

// "minimal" still counts as loaded, while "nameless" is refused.
TEST_P(TimeStampLoad, NeedsEveryEntryPointButTheTwoOptionalOnes) {
    const CTimeStamp source(WidePath(GetParam().variant));
    EXPECT_EQ(source.IsLoaded(), GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(Variants, TimeStampLoad,
                         testing::Values(LoadCase{"recording", true}, LoadCase{"minimal", true},
                                         LoadCase{"nameless", false}),
                         [](const auto& test_case) {
                             // The variant doubles as the test's name, so it may hold only
                             // letters, digits and underscores.
                             return std::string(test_case.param.variant);
                         });

// The library goes with the object also when its entry points were incomplete: a later load
// finds the library's state new.
TEST(TimeStamp, FreesTheLibraryAlsoWhenEntryPointsAreMissing) {
    for (const char* variant : {"nameless", "recording"}) {
        SCOPED_TRACE(variant);
        auto source = std::make_unique<CTimeStamp>(WidePath(variant));
        {
            // This second handle must close before source.reset(); otherwise it would itself keep
            // the library loaded and the log would survive. The call goes through it because
            // `source` may have refused the library.
            const TestTimeSource control(variant);
            control.Call("Initialize");
            ASSERT_EQ(control.Log().size(), 1u);
        }
        // The last handle goes here. Had the object kept the library open, the next control would
        // still find "Initialize" in the log.
        source.reset();
        const TestTimeSource control(variant);
        EXPECT_TRUE(control.Log().empty());
    }
}

TEST(TimeStamp, ReportsAPathThatDoesNotLoadInFull) {
    // Capturing starts before the object is made, since the message is written while it is
    // constructed.
    const platform::DebugCapture capture;
    // Characters beyond ASCII show that the path is handed over and reported at its width.
    const std::u16string path =
        AnsiToUtf16(test::ScratchDirectory() + "/zeit-\xC3\xA4-\xE2\x82\xAC-missing.so");
    const CTimeStamp source(path);
    EXPECT_FALSE(source.IsLoaded());
    EXPECT_TRUE(
        capture.Contains("Time Source Manager: Failed to load " + platform::Utf16ToUtf8(path)));
}

TEST(TimeStamp, LoadsByAWidePath) {
    const std::filesystem::path copy = std::filesystem::path(test::ScratchDirectory()) /
                                       std::filesystem::u8path("zeit-\xC3\xA4-\xE2\x82\xAC.plugin");
    // A copy left by an earlier run is replaced instead of failing the test.
    std::filesystem::copy_file(TestTimeSourcePath("recording"), copy,
                               std::filesystem::copy_options::overwrite_existing);
    CTimeStamp source(copy.u16string());
    EXPECT_TRUE(source.IsLoaded());
    EXPECT_TRUE(source.Initialize());
}

// A path longer than the 260 characters of the registry value is not cut to another file's.
TEST(TimeStamp, RefusesAPathLongerThanItsBuffer) {
    const platform::DebugCapture capture;
    const std::string real = TestTimeSourcePath("recording");
    std::string path = real;
    while (path.size() <= CTimeStamp::kMaxPathLength) path.insert(0, "./");
    // Padding by two characters can overshoot by one; the cut leaves one character more than the
    // limit, the shortest length that must be refused.
    path.resize(CTimeStamp::kMaxPathLength + 1);
    const CTimeStamp source(AnsiToUtf16(path));
    EXPECT_FALSE(source.IsLoaded());
    EXPECT_TRUE(capture.Contains("Time Source Manager: Failed to load " + path));
}

// Neither a folder nor a FIFO (under Windows: a named pipe) named as the plug-in is handed to the
// loader, which would wait for good on the FIFO for a writer.
TEST(TimeStamp, HandsOnlyARegularFileToTheLoader) {
    const std::filesystem::path folder = test::ScratchDirectory();
    const WaitingFile waiting(folder);
    ASSERT_TRUE(waiting.Ready());
    for (const std::string& path : {folder.string(), waiting.Path()}) {
        SCOPED_TRACE(path);
        const platform::DebugCapture capture;
        const CTimeStamp source(AnsiToUtf16(path));
        EXPECT_FALSE(source.IsLoaded());
        EXPECT_TRUE(capture.Contains("Time Source Manager: " + path + " is not a regular file"));
        EXPECT_TRUE(capture.Contains("Time Source Manager: Failed to load " + path));
    }
    EXPECT_FALSE(waiting.Waited());
}

// Structured exceptions exist on Windows only; elsewhere a fault would end the whole test process.
std::vector<std::string> FailingVariants() {
#if defined(_WIN32)
    return {"throwing", "faulting"};
#else
    return {"throwing"};
#endif
}

// A plug-in that throws (on Windows: raises a structured exception, as code built with another
// compiler throws, or faults) ends only its call; the caller goes on, and so does the plug-in.
TEST(TimeStamp, APlugInsFailureEndsOnlyItsCall) {
    for (const auto& variant : FailingVariants()) {
        SCOPED_TRACE(variant);
        const TestTimeSource control(variant);
        CTimeStamp source(WidePath(variant));
        ASSERT_TRUE(source.IsLoaded());
        uint8_t data[4] = {};
        ImageHeader header{data, nullptr, nullptr, 10, 20, 30};
        EXPECT_FALSE(source.ProcessImageData(&header));
        // The second call shows that the first failure has not disabled the plug-in.
        EXPECT_FALSE(source.ProcessImageData(&header));
        EXPECT_EQ(header.seconds, 10);
        EXPECT_TRUE(source.Initialize());
        // Calls() gives the names without arguments, so no address has to be rebuilt here as it is
        // for Log().
        EXPECT_EQ(control.Calls(),
                  (std::vector<std::string>{"ProcessImageData", "ProcessImageData", "Initialize"}));
    }
}

}  // namespace
}  // namespace tvn::timesource_test
