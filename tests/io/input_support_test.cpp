/*
 * Drives the line monitors of CInputSupport through a subclass whose line reads are answered by a
 * script, so a test decides what each poll sees and when it returns. SetLineMonitor takes a first
 * level and the monitor's thread then polls GetInputLevel; a changed level reaches RecordChange,
 * which logs it in the ChangeLog that g_changes points to. Tests usually wait for a blocked read,
 * push a level, then check the log, the monitor getters or the captured debug output. Blocked
 * reads must be answered before monitors are removed, because removal waits for their threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "io/input_support.h"
#include "platform/debug_output.h"
#include "scripted_lines.h"

namespace tvn::io::test {
namespace {

// Differs from 0 and 1, and also from 2, which GetMonitorLevel answers when no monitor matches.
constexpr int32_t kUnknownLevel = 5;

// An input support whose line levels come from a script.
class ScriptedSupport final : public CInputSupport {
public:
    ScriptedSupport() = default;
    // Monitor threads call this class's GetInputLevel and use its members, so they must end before
    // those are destroyed. Hold(0) comes first: removal waits for a read under way, and an
    // unanswered read would block it forever.
    ~ScriptedSupport() {
        levels.Hold(0);
        RemoveAllMonitors();
    }
    ScriptedSupport(const ScriptedSupport&) = delete;
    ScriptedSupport& operator=(const ScriptedSupport&) = delete;

    int32_t GetInputLevel(uint32_t source, uint32_t line) override {
        // The lock stays held while Next() waits, so reads of several monitors go one at a time.
        // Each key pair is recorded before the wait, which means that `asked` is not changing
        // while a lone monitor is blocked in a read.
        const std::lock_guard lock(mutex_);
        asked.push_back({source, line});
        return levels.Next();
    }
    TableBool IsInputSupportReady() override { return 1; }
    TableBool GetInputSupportName(char16_t* /*name*/) override { return 1; }
    TableBool GetSourceName(int32_t /*index*/, char16_t* /*name*/) override { return 1; }
    int32_t GetSourceCount() override { return 1; }
    TableBool OpenSource(int32_t /*value*/) override { return 1; }
    TableBool CloseSource(int32_t /*value*/) override { return 1; }
    int32_t GetLineCount(int32_t /*source*/) override { return 2; }
    TableBool GetLineInfo(int32_t /*source*/, int32_t /*index*/, uint32_t* /*line*/,
                          char16_t* /*name*/) override {
        return 1;
    }
    void RemoveAll() { RemoveAllMonitors(); }

    Script<int32_t> levels;
    std::vector<std::pair<uint32_t, uint32_t>> asked;

private:
    std::mutex mutex_;
};

struct Change {
    uint32_t source = 0;
    uint32_t line = 0;
    uint32_t level = 0;
    uint32_t first = 0;
    uint32_t second = 0;
};

// The host's line callback: every change, and what the test wants done inside.
struct ChangeLog {
    std::mutex mutex;
    std::vector<Change> changes;
    // Both flags are read on the monitor's thread without the lock. Tests change them only before
    // creating a monitor or after its thread has ended.
    bool end_monitor = false;     // the callback clears the running flag
    bool remove_monitor = false;  // the callback removes its own monitor
    ScriptedSupport* support = nullptr;

    size_t Count() {
        const std::lock_guard lock(mutex);
        return changes.size();
    }
    bool WaitForCount(size_t count) {
        return platform::SpinUntil([&] { return Count() >= count; }, kPatience);
    }
};
// A global, since the callback is a plain function whose two contexts are 32-bit numbers with no
// room for a pointer.
ChangeLog* g_changes = nullptr;

// Runs on the monitor's thread. The lock covers only the append, so a test calling Count() is not
// held up while the callback removes its monitor.
void TVN_CDECL RecordChange(uint32_t source, uint32_t line, uint32_t level, uint8_t* running,
                            uint32_t first, uint32_t second) {
    {
        const std::lock_guard lock(g_changes->mutex);
        g_changes->changes.push_back({source, line, level, first, second});
    }
    if (g_changes->end_monitor) *running = 0;
    if (g_changes->remove_monitor) {
        EXPECT_EQ(g_changes->support->SetLineMonitor(source, line, nullptr, 0, 0, 0), 1);
    }
}

void TVN_CDECL NeverCalled(uint32_t, uint32_t, uint32_t, uint8_t*, uint32_t, uint32_t) {
    ADD_FAILURE() << "a changed callback was used";
}

class InputSupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_changes = &changes_;
        changes_.support = &support_;
    }
    void TearDown() override {
        // The order matters: the held level releases a blocked read, and may itself be a change
        // that is called back. RecordChange uses g_changes unchecked, so the pointer is cleared
        // only once all monitor threads are gone.
        support_.levels.Hold(0);
        support_.RemoveAll();
        g_changes = nullptr;
    }
    // A monitor on source 7, line 2 whose creation reads `initial`.
    void Create(int32_t initial, int32_t delay = 0) {
        // Queued before the call, because SetLineMonitor reads the line once itself and would wait
        // on an empty script.
        support_.levels.Push(initial);
        ASSERT_EQ(support_.SetLineMonitor(7, 2, RecordChange, delay, 33, 44), 1);
    }
    // Answers the monitor's next reads with `levels`, one whenever it waits for one, and waits
    // until it has read them all and called back `changes` times in all.
    void Feed(const std::vector<int32_t>& levels, size_t changes) {
        for (const int32_t level : levels) {
            // Waiting for the blocked read first ties each pushed level to one poll.
            ASSERT_TRUE(support_.levels.WaitForBlockedRead());
            support_.levels.Push(level);
        }
        ASSERT_TRUE(changes_.WaitForCount(changes));
        // The next blocked read shows that the last level has been fully handled, so the exact
        // count below also catches a surplus callback.
        ASSERT_TRUE(support_.levels.WaitForBlockedRead());
        ASSERT_EQ(changes_.Count(), changes);
    }
    bool WaitForExit() { return WaitForLine(capture_, "IOLib2: Exiting DefaultMonitoringThread"); }

    // Members are destroyed in reverse order: support_ goes first and ends its threads while the
    // log and the capture still exist.
    platform::DebugCapture capture_;
    ChangeLog changes_;
    ScriptedSupport support_;
};

// Without a match the delay is -1 and the level 2. Source and line must both match: with (7, 2)
// monitored, (7, 1) and (8, 2) are still unknown.
TEST_F(InputSupportTest, UnknownKeysAnswerNoMonitor) {
    EXPECT_EQ(support_.GetMonitorDelay(7, 2), -1);
    EXPECT_EQ(support_.GetMonitorLevel(7, 2), 2);
    Create(1);
    EXPECT_EQ(support_.GetMonitorDelay(7, 1), -1);
    EXPECT_EQ(support_.GetMonitorLevel(8, 2), 2);
}

TEST_F(InputSupportTest, NullCallbackWithoutMonitorDoesNothing) {
    EXPECT_EQ(support_.SetLineMonitor(7, 2, nullptr, 10, 0, 0), 1);
    EXPECT_EQ(support_.GetMonitorDelay(7, 2), -1);
    EXPECT_TRUE(support_.asked.empty());
}

TEST_F(InputSupportTest, CallsBackOnEveryChange) {
    Create(1);
    EXPECT_EQ(support_.GetMonitorLevel(7, 2), 1);
    // From 1, the second level calls back with 0, the fourth with 1 and the last with 0. The
    // repeated levels and both unknown ones call nobody.
    Feed({1, 0, 0, 1, kUnknownLevel, kUnknownLevel, 0}, 3);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t expected[] = {0, 1, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(changes_.changes[i].source, 7u);
        EXPECT_EQ(changes_.changes[i].line, 2u);
        EXPECT_EQ(changes_.changes[i].level, expected[i]);
        EXPECT_EQ(changes_.changes[i].first, 33u);
        EXPECT_EQ(changes_.changes[i].second, 44u);
    }
    // Two unknown reads in a row are reported once, on entering the unknown state.
    EXPECT_EQ(CountLines(capture_, "Level state is unknown at this time."), 1u);
    EXPECT_EQ(support_.GetMonitorLevel(7, 2), 0);
    EXPECT_EQ(support_.asked.front(), (std::pair<uint32_t, uint32_t>{7, 2}));
}

// Levels that could not be told between two equal ones hide no change: the host, told of the
// level before them, is not told of it again.
TEST_F(InputSupportTest, UnknownLevelsBetweenEqualOnesCallNobodyBack) {
    Create(1);
    // Starting at 1: unknown, then 1 again gives no call; 0 calls back; two unknowns and 0 again
    // give none; 1 calls back. The two separate unknown stretches give two debug lines.
    Feed({kUnknownLevel, 1, 0, kUnknownLevel, kUnknownLevel, 0, 1}, 2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(changes_.changes[0].level, 0u);
    EXPECT_EQ(changes_.changes[1].level, 1u);
    EXPECT_EQ(CountLines(capture_, "Level state is unknown at this time."), 2u);
}

// A monitor created while its line cannot be told reports the first level it reads.
TEST_F(InputSupportTest, FirstLevelAfterAnUnknownStartIsReported) {
    Create(kUnknownLevel);
    EXPECT_EQ(support_.GetMonitorLevel(7, 2), kUnknownLevel);
    Feed({kUnknownLevel, 1}, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(changes_.changes[0].level, 1u);
}

// A second SetLineMonitor for the same keys keeps the old callback and contexts, and limits the
// delay to 0 through 1000: 2000 becomes 1000 and -3 becomes 0.
TEST_F(InputSupportTest, ExistingMonitorOnlyChangesItsDelay) {
    Create(1, 5);
    EXPECT_EQ(support_.GetMonitorDelay(7, 2), 5);
    EXPECT_EQ(support_.SetLineMonitor(7, 2, NeverCalled, 2000, 0, 0), 1);
    EXPECT_EQ(support_.GetMonitorDelay(7, 2), 1000);
    EXPECT_EQ(support_.SetLineMonitor(7, 2, NeverCalled, -3, 0, 0), 1);
    EXPECT_EQ(support_.GetMonitorDelay(7, 2), 0);
    ASSERT_TRUE(support_.levels.WaitForBlockedRead());
    support_.levels.Push(0);
    ASSERT_TRUE(changes_.WaitForCount(1));
    EXPECT_EQ(changes_.changes[0].first, 33u);
}

// Clearing the running flag ends the thread but keeps the record, with its last level 0 and a
// delay that can still be set. Only a null callback takes it off the list.
TEST_F(InputSupportTest, CallbackEndingItsMonitorLeavesItListed) {
    changes_.end_monitor = true;
    Create(1);
    support_.levels.Push(0);
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(changes_.Count(), 1u);
    EXPECT_EQ(support_.GetMonitorLevel(7, 2), 0);
    // A new callback for the same keys starts nothing.
    EXPECT_EQ(support_.SetLineMonitor(7, 2, NeverCalled, 3, 0, 0), 1);
    EXPECT_EQ(support_.GetMonitorDelay(7, 2), 3);
    EXPECT_EQ(CountLines(capture_, "IOLib2: Entering DefaultMonitoringThread"), 1u);
    EXPECT_EQ(support_.SetLineMonitor(7, 2, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(support_.GetMonitorDelay(7, 2), -1);
}

TEST_F(InputSupportTest, RemovalEndsTheSleepingThread) {
    support_.levels.Hold(1);
    Create(1, 1000);
    // One read is the creation's, the other the thread's own poll, after which it sleeps for its
    // 1000 ms delay.
    ASSERT_TRUE(support_.levels.WaitForReads(2));
    const auto removal = std::chrono::steady_clock::now();
    EXPECT_EQ(support_.SetLineMonitor(7, 2, nullptr, 0, 0, 0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - removal, std::chrono::milliseconds(1000));
    EXPECT_TRUE(capture_.Contains("IOLib2: Exiting DefaultMonitoringThread"));
    EXPECT_EQ(support_.GetMonitorLevel(7, 2), 2);
}

TEST_F(InputSupportTest, RemovalWaitsForAReadUnderWay) {
    Create(1, 0);
    ASSERT_TRUE(support_.levels.WaitForBlockedRead());
    Latch removed;
    // Removal runs on its own thread because it cannot return until the test answers the blocked
    // read below.
    std::thread host([&] {
        support_.SetLineMonitor(7, 2, nullptr, 0, 0, 0);
        removed.Set();
    });
    // Unlinked at once, freed only after its thread has ended.
    ASSERT_TRUE(
        platform::SpinUntil([&] { return support_.GetMonitorDelay(7, 2) == -1; }, kPatience));
    EXPECT_FALSE(removed.IsSet());
    support_.levels.Push(0);
    host.join();
    EXPECT_TRUE(capture_.Contains("IOLib2: Exiting DefaultMonitoringThread"));
}

// The removal runs on the very thread it would have to wait for, so waiting there would never end.
TEST_F(InputSupportTest, CallbackRemovingItsOwnMonitorDoesNotWaitForItself) {
    changes_.remove_monitor = true;
    Create(1);
    support_.levels.Push(0);
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(changes_.Count(), 1u);
    EXPECT_EQ(support_.GetMonitorDelay(7, 2), -1);
    // The record lives until a later call frees it.
    changes_.remove_monitor = false;
    // This level answers the creation read of the new monitor on (1, 1).
    support_.levels.Push(1);
    EXPECT_EQ(support_.SetLineMonitor(1, 1, RecordChange, 0, 0, 0), 1);
}

TEST_F(InputSupportTest, RemovingAllEndsEveryMonitor) {
    support_.levels.Hold(1);
    for (uint32_t line = 1; line <= 3; ++line) {
        ASSERT_EQ(support_.SetLineMonitor(0, line, RecordChange, 1000, 0, 0), 1);
    }
    support_.RemoveAll();
    // Exactly three exit lines right after the call show that RemoveAll waited for all the
    // threads.
    EXPECT_EQ(CountLines(capture_, "IOLib2: Exiting DefaultMonitoringThread"), 3u);
    for (uint32_t line = 1; line <= 3; ++line) EXPECT_EQ(support_.GetMonitorDelay(0, line), -1);
}

// support_ is a member of the fixture and is used again in TearDown, so neither flag value may
// free it; both calls just return its address.
TEST_F(InputSupportTest, SlotOneDeletesNothing) {
    EXPECT_EQ(support_.DeletingDestructor(1), static_cast<void*>(&support_));
    EXPECT_EQ(support_.DeletingDestructor(0), static_cast<void*>(&support_));
}

// Host calls race the monitors' threads: delays, levels and running flags are shared safely.
TEST_F(InputSupportTest, HostCallsRaceTheMonitors) {
    support_.levels.Hold(0);
    for (uint32_t line = 1; line <= 2; ++line) {
        ASSERT_EQ(support_.SetLineMonitor(0, line, RecordChange, 0, 0, 0), 1);
    }
    std::atomic<bool> done{false};
    std::thread other([&] {
        while (!done.load()) {
            support_.GetMonitorLevel(0, 3);
            support_.GetMonitorDelay(0, 3);
        }
    });
    for (int round = 0; round < 500; ++round) {
        support_.SetLineMonitor(0, 1 + round % 2, RecordChange, round % 3, 0, 0);
        // A third monitor comes and goes while the other thread walks the list.
        support_.SetLineMonitor(0, 3, round % 2 == 0 ? RecordChange : nullptr, 0, 0, 0);
        support_.levels.Hold(round % 2);
    }
    done.store(true);
    other.join();
    EXPECT_EQ(support_.SetLineMonitor(0, 1, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(support_.SetLineMonitor(0, 2, nullptr, 0, 0, 0), 1);
}

}  // namespace
}  // namespace tvn::io::test
