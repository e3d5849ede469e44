/*
 * Checks what the log functions write by capturing the debug output and comparing whole lines. The
 * 600-character text is longer than the message buffer, so it shows which functions cut a line and
 * where. Other cases show that placeholders in plain text or in arguments are left alone.
 */
#include "platform/debug_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug_output.h"

namespace tvn::platform {
namespace {

using Lines = std::vector<std::string>;

const std::string kLong(600, 'x');

TEST(DebugLogTest, PrefixedLinesCarryThePrefixAndAreCutTo512Bytes) {
    const DebugCapture capture;
    LogPrefixed("Step %d of %s", 2, "three");
    LogPrefixed("%s", kLong.c_str());
    // A text of the camera's with a placeholder in it is an argument: it stays as it is.
    LogPrefixed("camera %s", "%s%n%d");
    const Lines lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "JAI GigE- Step 2 of three");
    // The prefix takes 10 of the 511 characters that fit beside the terminating null, which leaves
    // 501 of the text.
    EXPECT_EQ(lines[1], "JAI GigE- " + kLong.substr(0, 511 - 10));
    EXPECT_EQ(lines[2], "JAI GigE- camera %s%n%d");
}

TEST(DebugLogTest, PlainFormattedLinesAreCutToTheirCapacity) {
    struct Case {
        size_t capacity;
        std::string line;
    };
    const Case cases[] = {
        {256, kLong.substr(0, 255)},
        {512, kLong.substr(0, 511)},
        {4096, kLong.substr(0, 511)},  // never more than the message buffer
        {1, ""},
        {0, ""},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the lines of earlier capacities out of the
        // comparison.
        const DebugCapture capture;
        LogPlainFormatted(c.capacity, "%s", kLong.c_str());
        EXPECT_EQ(capture.Lines(), Lines{c.line}) << "capacity " << c.capacity;
    }
}

TEST(DebugLogTest, FormattedAndPlainLinesAreWritten) {
    const DebugCapture capture;
    LogFormatted("%s: %s", kLong.c_str(), kLong.c_str());
    LogFormatted("%s", "");
    LogPlain("as it stands %d");
    // The first line keeps all 600 + 2 + 600 = 1202 characters: LogFormatted does not cut at 512.
    EXPECT_EQ(capture.Lines(), (Lines{kLong + ": " + kLong, "", "as it stands %d"}));
}

}  // namespace
}  // namespace tvn::platform
