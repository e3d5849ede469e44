#include "camera/in_use_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "in_use_test_support.h"
#include "platform/debug_output.h"

namespace tvn::inuse_test {
namespace {

using camera::InUseTable;

constexpr const char* kMacA = "00-0C-DF-0B-00-01";
constexpr const char* kMacB = "00-0C-DF-0B-00-02";

// Two tables in one process stand for two processes: each has its own handle and copy.
TEST(InUseTableTest, FirstAttachCreatesAnEmptyTableAndLaterOnesOpenIt) {
    InUseTable first;
    ASSERT_TRUE(first.Attach());
    const auto object = platform::SharedMemory::OpenExisting(kTableName);
    ASSERT_NE(object, nullptr);
    const auto view = object->Map(kTableSize);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(
        std::all_of(view->data(), view->data() + kTableSize, [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(first.IsInUse(kMacA));

    InUseTable second;
    EXPECT_FALSE(second.Attach());
    EXPECT_FALSE(first.Attach());
}

// Each change starts from the shared text, not from the copy of the latest read, and leaves
// the bytes behind the text's 361 alone.
TEST(InUseTableTest, MarksOfTwoProcessesFollowEachOtherAndRemovalClosesTheGap) {
    InUseTable first;
    InUseTable second;
    first.Attach();
    second.Attach();
    const auto object = platform::SharedMemory::OpenExisting(kTableName);
    ASSERT_NE(object, nullptr);
    const auto view = object->Map(kTableSize);
    ASSERT_NE(view, nullptr);
    std::fill(view->data() + 361, view->data() + kTableSize, uint8_t{0x77});

    first.SetInUse(kMacA);
    second.SetInUse(kMacB);
    EXPECT_EQ(SharedText(), std::string(kMacA) + kMacB);
    EXPECT_TRUE(second.IsInUse(kMacA));

    first.SetUnuse(kMacA);
    EXPECT_EQ(SharedText(), kMacB);
    EXPECT_FALSE(second.IsInUse(kMacA));
    EXPECT_TRUE(std::all_of(view->data() + 361, view->data() + kTableSize,
                            [](uint8_t b) { return b == 0x77; }));
}

TEST(InUseTableTest, RemovingAnAbsentMacChangesAndLogsNothing) {
    InUseTable table;
    table.Attach();
    table.SetInUse(kMacA);
    const platform::DebugCapture capture;
    table.SetUnuse(kMacB);
    EXPECT_EQ(SharedText(), kMacA);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(InUseTableTest, ACameraMarkedTwiceStaysInUseAfterOneRemoval) {
    InUseTable table;
    table.Attach();
    table.SetInUse(kMacA);
    table.SetInUse(kMacA);
    table.SetUnuse(kMacA);
    EXPECT_EQ(SharedText(), kMacA);
    EXPECT_TRUE(table.IsInUse(kMacA));
}

TEST(InUseTableTest, MarksAreLoggedWithTheWholeText) {
    InUseTable table;
    table.Attach();
    table.SetInUse(kMacA);
    const platform::DebugCapture capture;
    table.SetInUse(kMacB);
    table.SetUnuse(kMacA);
    const std::string both = std::string(kMacA) + kMacB;
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"JAI GigE- Before SetInUseCamera " + std::string(kMacA),
                                        "JAI GigE- After SetInUseCamera " + both,
                                        "JAI GigE- Before SetUnuseCamera " + both,
                                        "JAI GigE- After SetUnuseCamera " + std::string(kMacB)}));
}

// The text may grow to 360 characters, so that its zero is the last shared byte.
TEST(InUseTableTest, AFullTableRefusesTheMacAndKeepsItsZero) {
    InUseTable table;
    table.Attach();
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        const std::string mac = "00-0C-DF-0C-00-" + std::to_string(10 + i);
        table.SetInUse(mac.c_str());
        expected += mac;
    }
    const std::string last(360 - expected.size(), 'F');
    table.SetInUse(last.c_str());
    expected += last;
    ASSERT_EQ(SharedText(), expected);

    const platform::DebugCapture capture;
    EXPECT_FALSE(table.SetInUse("X"));
    EXPECT_TRUE(capture.Contains("JAI GigE- The camera-in-use table is full: X is not marked"));
    EXPECT_EQ(SharedText(), expected);
    EXPECT_FALSE(table.IsInUse("X"));
}

// A table that goes without unmarking stands for a process that ended: its locks go with it.
TEST(InUseTableTest, AMarkWhoseHolderHasEndedIsRemovedWhenSeen) {
    InUseTable other;
    other.Attach();
    auto ended = std::make_unique<InUseTable>();
    ended->Attach();
    ASSERT_TRUE(ended->SetInUse(kMacA));
    ASSERT_TRUE(other.SetInUse(kMacB));
    ASSERT_TRUE(other.IsInUse(kMacA));
    ended.reset();
    EXPECT_EQ(SharedText(), std::string(kMacA) + kMacB);

    const platform::DebugCapture capture;
    EXPECT_FALSE(other.IsInUse(kMacA));
    EXPECT_TRUE(capture.Contains(std::string("JAI GigE- The holder of ") + kMacA +
                                 " has ended: its mark is removed"));
    EXPECT_EQ(SharedText(), kMacB);
    EXPECT_TRUE(other.IsInUse(kMacB));
}

// Another process's camera: its lock is held, so this process neither marks nor takes it.
TEST(InUseTableTest, ACameraLockedByAnotherHolderIsNotMarked) {
    InUseTable holder;
    InUseTable other;
    holder.Attach();
    other.Attach();
    ASSERT_TRUE(holder.SetInUse(kMacA));
    const platform::DebugCapture capture;
    EXPECT_FALSE(other.SetInUse(kMacA));
    EXPECT_TRUE(capture.Contains(std::string("JAI GigE- The camera ") + kMacA +
                                 " cannot be locked: it is not marked"));
    EXPECT_EQ(SharedText(), kMacA);
    // Its removal by the other process would not free it either: the holder still holds it.
    other.SetUnuse(kMacA);
    EXPECT_TRUE(other.IsInUse(kMacA));
}

// Without the shared text no camera can be seen to be free, and nothing is marked.
TEST(InUseTableTest, ATableThatCannotBeReadCountsEveryCameraInUse) {
    InUseTable table;
    const platform::DebugCapture capture;
    EXPECT_TRUE(table.IsInUse(kMacA));
    EXPECT_FALSE(table.SetInUse(kMacA));
    EXPECT_TRUE(capture.Contains("JAI GigE- Could not map the camera-in-use table"));
    EXPECT_FALSE(capture.Contains("JAI GigE- Before SetInUseCamera "));
}

}  // namespace
}  // namespace tvn::inuse_test
