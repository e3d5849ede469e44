/*
 * Checks where debug messages go and that each becomes one whole line of UTF-8. Inside the process
 * a DebugCapture collects the lines written while it exists. The destinations chosen by
 * environment variable are tested through the child role debug-writer: a test starts it with its
 * own environment, waits for its end and compares the file with ExpectedChildOutput, which has to
 * repeat exactly what the role writes.
 */
#include "platform/debug_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process_helpers.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "support/test_environment.h"

namespace tvn::platform {
namespace {

using Lines = std::vector<std::string>;

// Writes `count` lines "<tag> <i> <padding>", then a line with and a wide line without a newline.
const bool kWriterRegistered = test::RegisterChild("debug-writer", [](const auto& arguments) {
    // The first argument is the tag and the second the count.
    const int count = std::stoi(arguments.at(1));
    // Makes the lines long, so that output mixed from two processes would be noticed.
    const std::string padding(200, '.');
    for (int i = 0; i < count; ++i) {
        DebugOutput(arguments.at(0) + " " + std::to_string(i) + " " + padding);
    }
    DebugOutput("ends in a newline\n");
    DebugOutputWide(u"Gr\u00FC\u00DFe \u65E5\u672C");
    return 0;
});

TEST(DebugOutputTest, CaptureRecordsEachMessageAsOneLine) {
    const DebugCapture capture;
    DebugOutput("plain");
    DebugOutput("ends in a newline\n");
    DebugOutputWide(u"Gr\u00FC\u00DFe \u65E5\u672C");
    // The newline is no part of a recorded line, and the wide text arrives as UTF-8, U+00FC as C3
    // BC for example. The literal is split before the e because a hex escape takes in every hex
    // digit that follows it.
    EXPECT_EQ(capture.Lines(), (Lines{"plain", "ends in a newline",
                                      "Gr\xC3\xBC\xC3\x9F"
                                      "e \xE6\x97\xA5\xE6\x9C\xAC"}));
    EXPECT_TRUE(capture.Contains("plain"));
    // Contains compares whole lines, so the beginning of one is not found.
    EXPECT_FALSE(capture.Contains("plai"));
}

TEST(DebugOutputTest, NestedCapturesSeeWhatIsWrittenDuringTheirLifetime) {
    DebugOutput("before");
    DebugCapture outer;
    DebugOutput("first");
    {
        const DebugCapture inner;
        DebugOutput("second");
        // The inner capture starts empty and takes nothing from the outer one, which also records
        // "second".
        EXPECT_EQ(inner.Lines(), Lines{"second"});
    }
    DebugOutput("third");
    EXPECT_EQ(outer.Lines(), (Lines{"first", "second", "third"}));
    outer.Clear();
    EXPECT_TRUE(outer.Lines().empty());
}

TEST(DebugOutputTest, CaptureRecordsEveryMessageOfConcurrentThreads) {
    const DebugCapture capture;
    std::vector<std::unique_ptr<Thread>> writers;
    writers.reserve(4);
    for (int t = 0; t < 4; ++t) {
        writers.push_back(Thread::Create([t] {
            // Each text occurs once, from 0:0 to 3:199, so 4 * 200 = 800 different lines show that
            // none was lost or joined with another.
            for (int i = 0; i < 200; ++i) DebugOutput(std::to_string(t) + ":" + std::to_string(i));
        }));
    }
    for (auto& writer : writers) ASSERT_TRUE(writer->Join(kInfinite));
    const Lines lines = capture.Lines();
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 800u);
}

// Where the output goes is chosen by TVN_DEBUG_OUTPUT on POSIX; Windows sends it to the debugger.
#ifndef _WIN32

std::string ExpectedChildOutput(const std::string& tag, int count) {
    // A newline is added only where the message has none, so "ends in a newline" does not produce
    // an empty line.
    std::string expected;
    for (int i = 0; i < count; ++i) {
        expected += tag + " " + std::to_string(i) + " " + std::string(200, '.') + "\n";
    }
    return expected +
           "ends in a newline\nGr\xC3\xBC\xC3\x9F"
           "e \xE6\x97\xA5\xE6\x9C\xAC\n";
}

TEST(DebugOutputTest, WritesToTheNamedFile) {
    const std::string file = test::ScratchPath("debug");
    auto child = test::StartChild("debug-writer", {"line", "2"}, {{"TVN_DEBUG_OUTPUT", file}});
    ASSERT_NE(child, nullptr);
    // The file is read after the child has ended, when all its output is written.
    ASSERT_EQ(child->Wait(test::kChildTimeout), 0);
    EXPECT_EQ(test::ReadFile(file), ExpectedChildOutput("line", 2));
}

TEST(DebugOutputTest, WritesToStandardErrorOrNowhere) {
    const std::string to_stderr = test::ScratchPath("stderr");
    auto child = test::StartChild("debug-writer", {"line", "1"}, {{"TVN_DEBUG_OUTPUT", "stderr"}},
                                  {}, to_stderr);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->Wait(test::kChildTimeout), 0);
    EXPECT_EQ(test::ReadFile(to_stderr), ExpectedChildOutput("line", 1));

    // A path of its own, so the text of the first child cannot appear in the second result.
    const std::string quiet = test::ScratchPath("stderr");
    auto silent =
        test::StartChild("debug-writer", {"line", "1"}, {{"TVN_DEBUG_OUTPUT", ""}}, {}, quiet);
    ASSERT_NE(silent, nullptr);
    ASSERT_EQ(silent->Wait(test::kChildTimeout), 0);
    EXPECT_EQ(test::ReadFile(quiet), "");
}

TEST(DebugOutputTest, LinesOfConcurrentProcessesDoNotInterleave) {
    const std::string file = test::ScratchPath("debug");
    constexpr int kCount = 300;
    auto first = test::StartChild("debug-writer", {"first", std::to_string(kCount)},
                                  {{"TVN_DEBUG_OUTPUT", file}});
    // Started before the first child is waited for, so that both can write to the one file at the
    // same time.
    auto second = test::StartChild("debug-writer", {"second", std::to_string(kCount)},
                                   {{"TVN_DEBUG_OUTPUT", file}});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->Wait(test::kChildTimeout), 0);
    ASSERT_EQ(second->Wait(test::kChildTimeout), 0);

    // The order between the two processes is open, and both write the same two closing lines. A
    // multiset ignores the order but counts repeats: 2 * (300 + 2) = 604 lines.
    std::multiset<std::string> expected;
    for (const char* tag : {"first", "second"}) {
        std::istringstream lines(ExpectedChildOutput(tag, kCount));
        for (std::string line; std::getline(lines, line);) expected.insert(line);
    }
    std::multiset<std::string> written;
    std::istringstream lines(test::ReadFile(file));
    for (std::string line; std::getline(lines, line);) written.insert(line);
    EXPECT_EQ(written, expected);
}

#endif  // _WIN32

}  // namespace
}  // namespace tvn::platform
