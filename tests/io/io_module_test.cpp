#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "io/io_module.h"
#include "platform/debug_output.h"
#include "scripted_lines.h"

namespace tvn::io::test {
namespace {

// One poll of the input lines: whether it succeeded, and the line bits it saw.
struct Reading {
    bool ok = true;
    uint32_t state = 0;
};
constexpr Reading kLow{true, 0};
constexpr Reading kHigh{true, 1};  // the first input line set
constexpr Reading kOtherLine{true, 2};
constexpr Reading kFailed{false, 0};

// An I/O module whose line reads come from a script.
class ScriptedModule final : public CIOModule {
public:
    ~ScriptedModule() override {
        // A thread blocked in a read must be able to see the stop.
        lines.Hold(kLow);
        RetireModule();
    }
    ScriptedModule() { BecomeCurrent(); }
    ScriptedModule(const ScriptedModule&) = delete;
    ScriptedModule& operator=(const ScriptedModule&) = delete;

    int32_t GetModuleCount() override { return 1; }
    int32_t GetModuleName(char* /*name*/) override { return 1; }
    int32_t GetModuleID(int32_t* /*id*/) override { return 1; }
    int32_t InitModule(int32_t /*value*/) override { return 1; }
    int32_t GetInputLineCount() override { return 2; }
    int32_t GetInputLineInfo(int32_t /*index*/, char* /*name*/, uint32_t* /*mask*/) override {
        return 1;
    }
    int32_t ReadInputState(int32_t /*module*/, uint32_t* state) override {
        const Reading reading = lines.Next();
        *state = reading.state;
        return reading.ok ? 1 : 0;
    }
    int32_t ApplyInputLine(uint32_t line) override {
        applied_line = line;
        return 1;
    }
    int32_t ApplyOutputLine(uint32_t line) override {
        applied_output_line = line;
        return 1;
    }
    int32_t GetOutputLineCount() override { return 0; }
    int32_t GetOutputLineInfo(int32_t /*first*/, int32_t /*second*/, int32_t /*third*/) override {
        return 0;
    }

    Script<Reading> lines;
    uint32_t applied_line = 0;
    uint32_t applied_output_line = 0;
};

// The host's I/O callback: every call with its contexts and thread; the test may make it wait
// or act on the module from inside.
struct CallbackLog {
    struct Call {
        uint32_t first = 0;
        uint32_t second = 0;
        std::thread::id thread;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    Latch entered;
    Latch* release = nullptr;              // when set, the callback waits for it
    void (*inside)(CIOModule&) = nullptr;  // run inside the callback
    CIOModule* module = nullptr;

    size_t Count() {
        const std::lock_guard lock(mutex);
        return calls.size();
    }
};
CallbackLog* g_log = nullptr;

void TVN_CDECL RecordCall(uint32_t first, uint32_t second) {
    {
        const std::lock_guard lock(g_log->mutex);
        g_log->calls.push_back({first, second, std::this_thread::get_id()});
    }
    g_log->entered.Set();
    if (g_log->inside != nullptr) g_log->inside(*g_log->module);
    if (g_log->release != nullptr) g_log->release->Wait();
}

class IOModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log_;
        log_.module = &module_;
        module_.SetIOCallback(RecordCall, 11, 22);
        module_.SetInputLine(1);
    }
    void TearDown() override {
        module_.lines.Hold(kLow);
        module_.StopMonitoring();
        g_log = nullptr;
    }

    // Starts watching for condition and waits until the thread has ended by itself.
    void Arm(InputCondition condition, int32_t delay = 0) {
        module_.SetInputCondition(static_cast<int32_t>(condition));
        module_.SetInputDelay(delay);
        ASSERT_EQ(module_.StartMonitoring(), 1);
    }
    // Stops the monitoring on another host thread and returns once the stop waits for the
    // monitoring thread.
    std::thread StopOnAnotherThread(Latch& stopped) {
        std::thread host([this, &stopped] {
            module_.StopMonitoring();
            stopped.Set();
        });
        EXPECT_TRUE(WaitForLine(
            capture_, "Zendrilux - IOModule -- MonitorStopCondition() -- Stop Running Thread"));
        return host;
    }
    bool WaitForEnd() {
        return WaitForLine(capture_, "Zendrilux - IOModule - Ending monitoring condition");
    }

    platform::DebugCapture capture_;
    CallbackLog log_;
    ScriptedModule module_;
};

TEST_F(IOModuleTest, StartValues) {
    ScriptedModule fresh;
    int32_t value = 0;
    uint32_t line = 0;
    EXPECT_EQ(fresh.IsModulePresent(), 1);
    EXPECT_EQ(fresh.GetInputDelay(&value), 1);
    EXPECT_EQ(value, 200);
    fresh.GetStartInputCondition(&value);
    EXPECT_EQ(value, -1);
    fresh.GetStopInputCondition(&value);
    EXPECT_EQ(value, -1);
    fresh.GetStartInputLine(&line);
    EXPECT_EQ(line, 1u);
    fresh.GetStopInputLine(&line);
    EXPECT_EQ(line, 1u);
}

TEST_F(IOModuleTest, StoredValuesOnlyStore) {
    EXPECT_EQ(module_.SetStartInputCondition(2), 1);
    EXPECT_EQ(module_.SetStopInputCondition(3), 1);
    EXPECT_EQ(module_.SetStartInputLine(2), 1);
    EXPECT_EQ(module_.SetStopInputLine(7), 1);
    int32_t condition = 0;
    uint32_t line = 0;
    module_.GetStartInputCondition(&condition);
    EXPECT_EQ(condition, 2);
    module_.GetStopInputCondition(&condition);
    EXPECT_EQ(condition, 3);
    module_.GetStartInputLine(&line);
    EXPECT_EQ(line, 2u);
    module_.GetStopInputLine(&line);
    EXPECT_EQ(line, 7u);
    EXPECT_EQ(module_.lines.reads(), 0u);
}

TEST_F(IOModuleTest, LinesReachTheCardsHooks) {
    EXPECT_EQ(module_.SetInputLine(2), 1);
    EXPECT_EQ(module_.applied_line, 2u);
    EXPECT_TRUE(capture_.Contains("Zendrilux - IOModule - CIOModule::SetInputLine"));
    EXPECT_EQ(module_.SetOutputLine(5), 1);
    EXPECT_EQ(module_.applied_output_line, 5u);
}

TEST_F(IOModuleTest, DelayIsKeptWithinBounds) {
    const struct {
        int32_t given;
        int32_t kept;
    } cases[] = {{-5, 0},    {-1, 0},      {INT_MIN, 0}, {0, 0},         {1, 1},
                 {999, 999}, {1000, 1000}, {1001, 1000}, {INT_MAX, 1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(module_.SetInputDelay(c.given), 1);
        int32_t kept = -7;
        module_.GetInputDelay(&kept);
        EXPECT_EQ(kept, c.kept) << c.given;
    }
}

TEST_F(IOModuleTest, UndefinedConditionCallsBackAtOnceOnTheCallersThread) {
    EXPECT_EQ(module_.StartMonitoring(), 1);
    ASSERT_EQ(log_.Count(), 1u);
    EXPECT_EQ(log_.calls[0].first, 11u);
    EXPECT_EQ(log_.calls[0].second, 22u);
    EXPECT_EQ(log_.calls[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(
        capture_.Contains("Zendrilux - IOModule -- StartMonitoring() -- Condition Not Defined"));
    EXPECT_FALSE(capture_.Contains("Zendrilux - IOModule - Begin monitoring condition"));
}

TEST_F(IOModuleTest, UndefinedConditionWithoutCallbackStartsNothing) {
    module_.SetIOCallback(nullptr, 0, 0);
    EXPECT_EQ(module_.StartMonitoring(), 1);
    EXPECT_EQ(log_.Count(), 0u);
    EXPECT_FALSE(capture_.Contains("Zendrilux - IOModule -- StartMonitoring() -- Starting Thread"));
}

// The readings the line shows, one per poll, and the poll after which the callback comes.
struct Watch {
    InputCondition condition;
    std::vector<Reading> readings;
};

TEST_F(IOModuleTest, CallsBackExactlyWhenTheConditionIsMet) {
    const Watch watches[] = {
        {InputCondition::kLevelHigh, {kHigh}},
        {InputCondition::kLevelHigh, {kLow, kOtherLine, kLow, kHigh}},
        {InputCondition::kLevelLow, {kHigh, kHigh, kOtherLine}},
        {InputCondition::kRisingEdge, {kHigh, kHigh, kLow, kLow, kHigh}},
        {InputCondition::kRisingEdge, {kLow, kHigh}},
        {InputCondition::kFallingEdge, {kLow, kHigh, kHigh, kLow}},
    };
    for (const auto& watch : watches) {
        SCOPED_TRACE(static_cast<int>(watch.condition));
        CallbackLog log;
        log.module = &module_;
        g_log = &log;
        ScriptedModule& module = module_;
        const uint64_t reads_before = module.lines.reads();
        Arm(watch.condition);
        for (size_t i = 0; i < watch.readings.size(); ++i) {
            // Before each poll the callback has not come.
            ASSERT_TRUE(module.lines.WaitForBlockedRead());
            EXPECT_EQ(log.Count(), 0u) << "before poll " << i;
            module.lines.Push(watch.readings[i]);
        }
        ASSERT_TRUE(log.entered.Wait());
        EXPECT_EQ(module.lines.reads() - reads_before, watch.readings.size());
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.calls[0].first, 11u);
        EXPECT_EQ(log.calls[0].second, 22u);
        EXPECT_NE(log.calls[0].thread, std::this_thread::get_id());
        module.StopMonitoring();
        g_log = &log_;
    }
}

TEST_F(IOModuleTest, UnknownConditionEndsWithoutCallback) {
    for (const int32_t code : {4, -2, 100}) {
        capture_.Clear();
        module_.SetInputCondition(code);
        ASSERT_EQ(module_.StartMonitoring(), 1);
        ASSERT_TRUE(WaitForEnd()) << code;
        module_.StopMonitoring();
        EXPECT_EQ(log_.Count(), 0u);
        EXPECT_EQ(module_.lines.reads(), 0u);
    }
}

// Also in the second half of an edge: the change the edge waits for was never read.
TEST_F(IOModuleTest, ReadErrorEndsTheWaitWithoutCallback) {
    const Watch watches[] = {
        {InputCondition::kLevelHigh, {kFailed}},
        {InputCondition::kRisingEdge, {kFailed}},
        {InputCondition::kRisingEdge, {kLow, kFailed}},
        {InputCondition::kFallingEdge, {kLow, kHigh, kFailed}},
    };
    for (const auto& watch : watches) {
        SCOPED_TRACE(static_cast<int>(watch.condition));
        capture_.Clear();
        Arm(watch.condition);
        for (const Reading& reading : watch.readings) {
            ASSERT_TRUE(module_.lines.WaitForBlockedRead());
            module_.lines.Push(reading);
        }
        ASSERT_TRUE(WaitForEnd());
        EXPECT_TRUE(capture_.Contains("Zendrilux - IOModule - Pooling ended because IO Error"));
        module_.StopMonitoring();
        EXPECT_EQ(log_.Count(), 0u);
    }
}

TEST_F(IOModuleTest, FoundConditionIsReported) {
    Arm(InputCondition::kLevelHigh);
    module_.lines.Push(kHigh);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(capture_.Contains("Zendrilux - IOModule - Begin monitoring condition"));
    EXPECT_TRUE(capture_.Contains("Zendrilux - IOModule - Wait for level High"));
    EXPECT_TRUE(capture_.Contains("Zendrilux - IOModule - Find Required Condition on Input Line"));
    EXPECT_FALSE(capture_.Contains(
        "Zendrilux - IOModule - Search Required Level on Input Line Interrupted"));
}

// A stop while the thread sleeps between polls ends the sleep: the thread polls once more, sees
// the stop and, the line being readable, calls back (the interrupted wait).
TEST_F(IOModuleTest, StopDuringTheSleepEndsItAtOnce) {
    module_.lines.Hold(kLow);
    Arm(InputCondition::kLevelHigh, 1000);
    ASSERT_TRUE(module_.lines.WaitForReads(1));
    const auto stop = std::chrono::steady_clock::now();
    EXPECT_EQ(module_.StopMonitoring(), 1);
    // Well within the delay: the sleep did not run its course.
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::milliseconds(1000));
    EXPECT_TRUE(capture_.Contains("Zendrilux - IOModule - Ending monitoring condition"));
    EXPECT_TRUE(capture_.Contains(
        "Zendrilux - IOModule - Search Required Level on Input Line Interrupted"));
    EXPECT_EQ(log_.Count(), 1u);
}

// A stop while the thread is inside a read waits for the read, whatever the delay, and never
// kills the thread: the thread ends by itself after the read.
TEST_F(IOModuleTest, StopDuringAReadWaitsForIt) {
    for (const int32_t delay : {0, 1, 1000}) {
        SCOPED_TRACE(delay);
        capture_.Clear();
        CallbackLog log;
        g_log = &log;
        Arm(InputCondition::kLevelHigh, delay);
        ASSERT_TRUE(module_.lines.WaitForBlockedRead());
        Latch stopped;
        std::thread host = StopOnAnotherThread(stopped);
        if (delay < 1000) {
            // 5 x the delay passes while the read still runs: reported, and still waited for.
            ASSERT_TRUE(WaitForLine(
                capture_,
                "Zendrilux - IOModule -- MonitorStopCondition() -- Thread was terminated"));
        }
        EXPECT_FALSE(stopped.IsSet());
        module_.lines.Push(kLow);
        host.join();
        EXPECT_TRUE(capture_.Contains("Zendrilux - IOModule - Ending monitoring condition"));
        EXPECT_TRUE(
            capture_.Contains("Zendrilux - IOModule -- MonitorStopCondition() -- Thread stopped"));
        EXPECT_EQ(log.Count(), 1u);  // the interrupted wait, the line readable
        g_log = &log_;
    }
}

TEST_F(IOModuleTest, StopDuringTheCallbackWaitsForIt) {
    for (const int32_t delay : {0, 1, 1000}) {
        SCOPED_TRACE(delay);
        capture_.Clear();
        CallbackLog log;
        Latch release;
        log.release = &release;
        g_log = &log;
        Arm(InputCondition::kLevelHigh, delay);
        module_.lines.Push(kHigh);
        ASSERT_TRUE(log.entered.Wait());
        Latch stopped;
        std::thread host = StopOnAnotherThread(stopped);
        EXPECT_FALSE(stopped.IsSet());
        release.Set();
        host.join();
        EXPECT_TRUE(capture_.Contains("Zendrilux - IOModule - Ending monitoring condition"));
        EXPECT_EQ(log.Count(), 1u);
        g_log = &log_;
    }
}

TEST_F(IOModuleTest, StopFromTheCallbackDoesNotWaitForItself) {
    log_.inside = [](CIOModule& module) { EXPECT_EQ(module.StopMonitoring(), 1); };
    Arm(InputCondition::kLevelHigh, 1000);
    module_.lines.Push(kHigh);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(log_.Count(), 1u);
    // The host's next stop joins the thread that stopped itself.
    EXPECT_EQ(module_.StopMonitoring(), 1);
}

TEST_F(IOModuleTest, RestartFromTheCallbackWatchesAgain) {
    log_.inside = [](CIOModule& module) {
        if (g_log->Count() == 1) {
            EXPECT_EQ(module.StartMonitoring(), 1);
        }
    };
    Arm(InputCondition::kLevelHigh);
    module_.lines.Push(kHigh);
    ASSERT_TRUE(log_.entered.Wait());
    module_.lines.Push(kLow);
    module_.lines.Push(kHigh);
    ASSERT_TRUE(platform::SpinUntil([&] { return log_.Count() == 2; }, kPatience));
    EXPECT_EQ(module_.lines.reads(), 3u);
}

TEST_F(IOModuleTest, SecondStartStopsTheFirstThread) {
    module_.lines.Hold(kLow);
    Arm(InputCondition::kLevelHigh, 1000);
    ASSERT_TRUE(module_.lines.WaitForReads(1));
    module_.SetInputDelay(0);  // for the second thread; the first one sleeps its 1000 ms
    EXPECT_EQ(module_.StartMonitoring(), 1);
    // The first thread, still waiting, called back once as an interrupted wait.
    EXPECT_EQ(log_.Count(), 1u);
    module_.lines.Hold(kHigh);
    ASSERT_TRUE(platform::SpinUntil([&] { return log_.Count() == 2; }, kPatience));
}

TEST_F(IOModuleTest, StopWithoutThreadOrAfterTheEnd) {
    EXPECT_EQ(module_.StopMonitoring(), 1);
    Arm(InputCondition::kLevelLow);
    module_.lines.Push(kLow);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(module_.StopMonitoring(), 1);
    EXPECT_EQ(module_.CloseModule(), 1);
}

TEST_F(IOModuleTest, TheLastConstructedModuleIsCurrent) {
    EXPECT_EQ(CIOModule::Current(), &module_);
    {
        ScriptedModule second;
        EXPECT_EQ(CIOModule::Current(), &second);
    }
    EXPECT_EQ(CIOModule::Current(), nullptr);
}

// The host changes the module while its thread polls: every shared field is atomic or locked,
// and the callback sees its two contexts as the host set them together.
TEST_F(IOModuleTest, HostCallsRaceTheMonitoringThread) {
    log_.inside = [](CIOModule&) {
        const std::lock_guard lock(g_log->mutex);
        const auto& call = g_log->calls.back();
        EXPECT_EQ(call.second, call.first * 2);
    };
    module_.SetIOCallback(RecordCall, 1, 2);
    module_.lines.Hold(kLow);
    Arm(InputCondition::kLevelHigh, 0);
    std::thread host([&] {
        for (uint32_t round = 1; round < 2000; ++round) {
            module_.SetIOCallback(RecordCall, round, round * 2);
            module_.SetInputDelay(static_cast<int32_t>(round % 2));
            module_.SetInputLine(1 + round % 2);
        }
    });
    host.join();
    module_.SetInputLine(1);
    module_.lines.Hold(kHigh);
    ASSERT_TRUE(log_.entered.Wait());
    module_.StopMonitoring();
    EXPECT_EQ(log_.Count(), 1u);
}

// The host sets the callback while monitoring threads call back: the callback and its two
// contexts are read as one set.
TEST_F(IOModuleTest, CallbackChangesRaceTheCallBacks) {
    log_.inside = [](CIOModule&) {
        const std::lock_guard lock(g_log->mutex);
        const auto& call = g_log->calls.back();
        EXPECT_EQ(call.second, call.first * 2);
    };
    module_.SetIOCallback(RecordCall, 1, 2);
    module_.lines.Hold(kHigh);
    module_.SetInputCondition(static_cast<int32_t>(InputCondition::kLevelHigh));
    module_.SetInputDelay(0);
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (uint32_t round = 1; !done.load(); ++round) {
            module_.SetIOCallback(RecordCall, round, round * 2);
        }
    });
    constexpr size_t kStarts = 200;
    for (size_t start = 0; start < kStarts; ++start) {
        ASSERT_EQ(module_.StartMonitoring(), 1);
        ASSERT_TRUE(platform::SpinUntil([&] { return log_.Count() == start + 1; }, kPatience));
    }
    done.store(true);
    host.join();
}

}  // namespace
}  // namespace tvn::io::test
