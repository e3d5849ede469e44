// Every node function of the camera SDK, failing once and failing always, under the host's use
// of the input lines, through the module as a host loads it: the I/O module's queries through
// the exported functions and ITavrinGrabberInput, the line states and the output line, and the
// monitoring of a line by the I/O module (both ways in) and by a line monitor of the input
// support, whose threads poll the camera while the failure is injected. Whatever fails, every
// call gives its contract's result, a failed line read is a failed read (the I/O module's wait
// ends without callback, the input support's level is 2), every stop ends its thread, a line
// change that was not read calls nobody back, and once the SDK works again each edge of the
// line calls the host back exactly once.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../host/slot_caller.h"
#include "../io/scripted_lines.h"
#include "../module/io_test_fixture.h"
#include "com/scoped_bstr.h"
#include "node_fault_table.h"
#include "platform/debug_output.h"
#include "platform/text.h"
#include "sdk/sim/sim_control.h"

namespace tvn::fault_test {
namespace {

using host::test::CallMemberSlot;
using io::test::CountLines;
using module_test::HostCallLog;
using module_test::kPatience;
using sim::Control;

enum class Scenario {
    kExportedQueries,      // counts, names, line info, delay, stored conditions and lines
    kInterfaceQueries,     // the same through ITavrinGrabberInput
    kLineStates,           // the input support's levels, the interface's line state, the output
    kExportedMonitoring,   // start and stop condition through the exported functions
    kInterfaceMonitoring,  // the same through ITavrinGrabberInput
    kLineMonitor,          // a line monitor of the input support
};
struct NamedScenario {
    Scenario scenario;
    const char* name;
};
constexpr std::array kScenarios{
    NamedScenario{Scenario::kExportedQueries, "ExportedQueries"},
    NamedScenario{Scenario::kInterfaceQueries, "InterfaceQueries"},
    NamedScenario{Scenario::kLineStates, "LineStates"},
    NamedScenario{Scenario::kExportedMonitoring, "ExportedMonitoring"},
    NamedScenario{Scenario::kInterfaceMonitoring, "InterfaceMonitoring"},
    NamedScenario{Scenario::kLineMonitor, "LineMonitor"},
};
using IOCell = Cell<NamedScenario>;

// The input support's table slots the host calls.
constexpr std::size_t kGetInputLevel = 0;
constexpr std::size_t kGetMonitorLevel = 11;
constexpr std::size_t kSetLineMonitor = 12;
constexpr int32_t kUnknownLevel = 2;

// The conditions a recording host stores and arms, on the first input line.
constexpr int32_t kRisingEdge = 2;
constexpr int32_t kFallingEdge = 3;
constexpr uint32_t kLine = 1;
// Every line read begins with the look-up of its status node.
constexpr const char* kReadCounter = "J_Camera_GetNodeByName";

HostCallLog* g_calls = nullptr;

void TVN_CDECL HostCallback(uint32_t first, uint32_t second) {
    g_calls->Add({first, second, std::this_thread::get_id()});
}

// The levels the line monitor's callback reported, with the keys and values it was given.
struct LineChanges {
    std::mutex mutex;
    std::vector<uint32_t> levels;
    bool other_arguments = false;

    bool OtherArguments() {
        const std::lock_guard lock(mutex);
        return other_arguments;
    }
    std::vector<uint32_t> Levels() {
        const std::lock_guard lock(mutex);
        return levels;
    }
    bool WaitForCount(size_t count) {
        return platform::SpinUntil(
            [&] {
                const std::lock_guard lock(mutex);
                return levels.size() >= count;
            },
            kPatience);
    }
};
LineChanges* g_changes = nullptr;

void TVN_CDECL HostLineCallback(uint32_t source, uint32_t line, uint32_t level, uint8_t* running,
                                uint32_t first, uint32_t second) {
    const std::lock_guard lock(g_changes->mutex);
    g_changes->levels.push_back(level);
    if (source != 3 || line != kLine || running == nullptr || first != 8 || second != 9) {
        g_changes->other_arguments = true;
    }
}

// Ends the process when a cell takes far longer than any of its bounded waits: a host call that
// never returns (a stop that cannot end its thread) would otherwise hold the table for good.
class Watchdog {
public:
    explicit Watchdog(std::string cell)
        : cell_(std::move(cell)), thread_([this] {
              std::unique_lock lock(mutex_);
              if (!done_changed_.wait_for(lock, 4 * kPatience, [this] { return done_; })) {
                  std::fprintf(stderr, "%s: a host call hung\n", cell_.c_str());
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    const std::string cell_;
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread thread_;
};

// What the I/O module answers the host's queries, by either way in.
struct ModuleAnswers {
    LONG present = -1;
    LONG modules = -1;
    LONG id = -1;
    std::string name;
    LONG input_lines = -1;
    std::vector<std::pair<std::string, LONG>> lines;  // the info of kLineIndexes
    LONG delay = -1;                                  // after a delay above the limit
    std::array<LONG, 4> stored{};                     // start and stop condition and line
    bool operator==(const ModuleAnswers&) const = default;
};
constexpr std::array kLineIndexes{0, 1, 5};
constexpr std::array<LONG, 4> kStored{kRisingEdge, 2, kFallingEdge, 2};
const ModuleAnswers kExpectedAnswers{
    1, 1, 0, "Jai", 2, {{"Input 0", 1}, {"Input 1", 2}, {"Input 0", 1}}, 1000, kStored};

class IOFaultMatrixTest : public module_test::IOTest, public ::testing::WithParamInterface<IOCell> {
protected:
    void SetUp() override {
        IOTest::SetUp();
        g_calls = &calls_;
        g_changes = &changes_;
        grabber_ = NewLoadedGrabber();
        ASSERT_TRUE(grabber_.input && grabber_.input_support);
        input_ = grabber_.input.Get();
        CInputSupport* support = nullptr;
        ASSERT_EQ(grabber_.input_support->GetInputSupport(&support), S_OK);
        ASSERT_NE(support, nullptr);
        support_ = support;
    }
    void TearDown() override {
        Control::ClearFailures();
        grabber_ = {};
        g_calls = nullptr;
        g_changes = nullptr;
    }

    const char* Function() const { return GetParam().function; }
    bool Always() const { return GetParam().count == TVN_SIM_ALWAYS; }
    bool ViaInterface() const {
        return GetParam().scenario.scenario == Scenario::kInterfaceQueries ||
               GetParam().scenario.scenario == Scenario::kInterfaceMonitoring;
    }
    static uint64_t Reads() { return Control::Calls(kReadCounter); }
    // Waits until a line read has begun and ended since `since` was taken.
    static void WaitForRead(uint64_t since = Reads()) {
        ASSERT_TRUE(platform::SpinUntil([&] { return Reads() >= since + 2; }, kPatience));
    }

    // An exported function's result; an interface method's S_OK counts as the exports' 1.
    static int32_t Result(HRESULT result) { return result == S_OK ? 1 : result; }

    ModuleAnswers ExportedAnswers();
    ModuleAnswers InterfaceAnswers();
    void LineStates(bool meets);
    void Monitoring(bool meets);
    void LineMonitor(bool meets);

    // Whether a line read calls the cell's function: one read of the first line's status node,
    // the one the monitoring reads, while nothing fails and no thread polls.
    bool ReadCallsFunction() {
        const uint64_t calls = Control::Calls(Function());
        Level(kLine);
        return Control::Calls(Function()) > calls;
    }
    // Injects the cell's failure while a monitoring thread polls, and waits until the thread
    // has read under it: until the debug output shows `met` where its reads meet the failure.
    void InjectWhilePolling(bool meets, const char* met);
    size_t Lines(const char* line) const { return CountLines(capture_, line); }

    // The input support's table, called by slot: a line's level, and the monitor on source 3
    // and the first line (a null callback removes it).
    int32_t Level(uint32_t line) {
        return CallMemberSlot<int32_t, uint32_t, uint32_t>(support_, kGetInputLevel, 0, line);
    }
    uint32_t SetMonitor(LineCallback callback) {
        return CallMemberSlot<uint32_t, uint32_t, uint32_t, LineCallback, int32_t, uint32_t,
                              uint32_t>(support_, kSetLineMonitor, 3, kLine, callback, 0, 8, 9);
    }
    int32_t MonitorLevel() {
        return CallMemberSlot<int32_t, uint32_t, uint32_t>(support_, kGetMonitorLevel, 3, kLine);
    }

    // The I/O module's monitoring calls, by the cell's way in: the host stores its start and
    // stop trigger, and arms one of them as it stored it.
    enum class Trigger { kStart, kStop };
    void StoreTriggers();
    void Arm(Trigger trigger);
    void Stop();

    platform::DebugCapture capture_;
    HostCallLog calls_;
    LineChanges changes_;
    host_support::GrabberInterfaces grabber_;
    ITavrinGrabberInput* input_ = nullptr;
    void* support_ = nullptr;
};

ModuleAnswers IOFaultMatrixTest::ExportedAnswers() {
    ModuleAnswers answers;
    answers.present = exports_.IsModulePresent();
    answers.modules = exports_.GetModuleCount();
    answers.input_lines = exports_.GetInputLineCount();
    EXPECT_EQ(exports_.InitModule(1), 1);
    char name[64] = {};
    EXPECT_EQ(exports_.GetModuleName(name), 1);
    answers.name = name;
    int32_t value = -1;
    EXPECT_EQ(exports_.GetModuleID(&value), 1);
    answers.id = value;
    for (const int32_t index : kLineIndexes) {
        char line_name[64] = {};
        uint32_t mask = 0;
        EXPECT_EQ(exports_.GetInputLineInfo(index, line_name, &mask), 1);
        answers.lines.emplace_back(line_name, static_cast<LONG>(mask));
    }
    EXPECT_EQ(exports_.SetInputDelay(1500), 1);
    EXPECT_EQ(exports_.GetInputDelay(&value), 1);
    answers.delay = value;
    EXPECT_EQ(exports_.SetStartInputCondition(kStored[0]), 1);
    EXPECT_EQ(exports_.SetStartInputLine(kStored[1]), 1);
    EXPECT_EQ(exports_.SetStopInputCondition(kStored[2]), 1);
    EXPECT_EQ(exports_.SetStopInputLine(kStored[3]), 1);
    uint32_t line = 0;
    EXPECT_EQ(exports_.GetStartInputCondition(&value), 1);
    answers.stored[0] = value;
    EXPECT_EQ(exports_.GetStartInputLine(&line), 1);
    answers.stored[1] = static_cast<LONG>(line);
    EXPECT_EQ(exports_.GetStopInputCondition(&value), 1);
    answers.stored[2] = value;
    EXPECT_EQ(exports_.GetStopInputLine(&line), 1);
    answers.stored[3] = static_cast<LONG>(line);
    return answers;
}

ModuleAnswers IOFaultMatrixTest::InterfaceAnswers() {
    ModuleAnswers answers;
    EXPECT_EQ(input_->IsModulePresent(&answers.present), S_OK);
    EXPECT_EQ(input_->GetModuleCount(&answers.modules), S_OK);
    EXPECT_EQ(input_->GetInputLineCount(&answers.input_lines), S_OK);
    EXPECT_EQ(input_->InitModule(1), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(input_->GetModuleName(&text), S_OK);
    answers.name = platform::Utf16ToAnsi(com::ScopedBstr::Adopt(text).ToU16String());
    EXPECT_EQ(input_->GetModuleID(&answers.id), S_OK);
    for (const int32_t index : kLineIndexes) {
        BSTR line_name = nullptr;
        LONG mask = 0;
        EXPECT_EQ(input_->GetInputLineInfo(index, &line_name, &mask), S_OK);
        answers.lines.emplace_back(
            platform::Utf16ToAnsi(com::ScopedBstr::Adopt(line_name).ToU16String()), mask);
    }
    EXPECT_EQ(input_->SetInputDelay(1500), S_OK);
    EXPECT_EQ(input_->GetInputDelay(&answers.delay), S_OK);
    EXPECT_EQ(input_->SetStartInputCondition(kStored[0]), S_OK);
    EXPECT_EQ(input_->SetStartInputLine(kStored[1]), S_OK);
    EXPECT_EQ(input_->SetStopInputCondition(kStored[2]), S_OK);
    EXPECT_EQ(input_->SetStopInputLine(kStored[3]), S_OK);
    EXPECT_EQ(input_->GetStartInputCondition(&answers.stored[0]), S_OK);
    EXPECT_EQ(input_->GetStartInputLine(&answers.stored[1]), S_OK);
    EXPECT_EQ(input_->GetStopInputCondition(&answers.stored[2]), S_OK);
    EXPECT_EQ(input_->GetStopInputLine(&answers.stored[3]), S_OK);
    return answers;
}

// The input support reads the camera: a read that meets the failure gives 2, any other the
// inverted status. The line state of the interface and the output line read nothing.
void IOFaultMatrixTest::LineStates(bool meets) {
    bool failed_once = false;
    for (const auto& [line, node] : {std::pair{1U, kFirstLine}, {2U, kSecondLine}}) {
        for (const bool status : {true, false}) {
            SetLine(node, status);
            const bool failed = meets && (Always() || !failed_once);
            failed_once = failed_once || failed;
            EXPECT_EQ(Level(line), failed ? kUnknownLevel : status ? 0 : 1) << node << status;
            LONG state = 7;
            EXPECT_EQ(input_->GetInputLineState(static_cast<LONG>(line), &state), S_OK);
            EXPECT_EQ(state, 0);
        }
    }
    EXPECT_EQ(exports_.SetOutputLine(3), 1);
    EXPECT_EQ(exports_.GetOutputLineCount(), 0);
    EXPECT_EQ(exports_.GetOutputLineInfo(1, 2, 3), 0);
}

void IOFaultMatrixTest::InjectWhilePolling(bool meets, const char* met) {
    const uint64_t reads = Reads();
    ASSERT_EQ(Control::Fail(Function(), J_ERR_ERROR, GetParam().count), J_OK);
    if (meets) {
        ASSERT_TRUE(io::test::WaitForLine(capture_, met)) << met;
    } else {
        WaitForRead(reads);
    }
}

void IOFaultMatrixTest::StoreTriggers() {
    if (ViaInterface()) {
        EXPECT_EQ(input_->SetStartInputCondition(kRisingEdge), S_OK);
        EXPECT_EQ(input_->SetStartInputLine(kLine), S_OK);
        EXPECT_EQ(input_->SetStopInputCondition(kFallingEdge), S_OK);
        EXPECT_EQ(input_->SetStopInputLine(kLine), S_OK);
    } else {
        EXPECT_EQ(exports_.SetStartInputCondition(kRisingEdge), 1);
        EXPECT_EQ(exports_.SetStartInputLine(kLine), 1);
        EXPECT_EQ(exports_.SetStopInputCondition(kFallingEdge), 1);
        EXPECT_EQ(exports_.SetStopInputLine(kLine), 1);
    }
}

void IOFaultMatrixTest::Arm(Trigger trigger) {
    const bool start = trigger == Trigger::kStart;
    if (ViaInterface()) {
        LONG condition = -1;
        LONG line = 0;
        EXPECT_EQ(start ? input_->GetStartInputCondition(&condition)
                        : input_->GetStopInputCondition(&condition),
                  S_OK);
        EXPECT_EQ(start ? input_->GetStartInputLine(&line) : input_->GetStopInputLine(&line), S_OK);
        EXPECT_EQ(input_->SetIOCallback(HostCallback, 101, 202), S_OK);
        EXPECT_EQ(input_->SetInputCondition(condition), S_OK);
        EXPECT_EQ(input_->SetInputLine(line), S_OK);
        EXPECT_EQ(input_->SetInputDelay(0), S_OK);
        EXPECT_EQ(input_->StartMonitoring(), S_OK);
    } else {
        int32_t condition = -1;
        uint32_t line = 0;
        EXPECT_EQ(start ? exports_.GetStartInputCondition(&condition)
                        : exports_.GetStopInputCondition(&condition),
                  1);
        EXPECT_EQ(start ? exports_.GetStartInputLine(&line) : exports_.GetStopInputLine(&line), 1);
        EXPECT_EQ(exports_.SetIOCallback(HostCallback, 101, 202), 1);
        EXPECT_EQ(exports_.SetInputCondition(condition), 1);
        EXPECT_EQ(exports_.SetInputLine(line), 1);
        EXPECT_EQ(exports_.SetInputDelay(0), 1);
        EXPECT_EQ(exports_.StartMonitoring(), 1);
    }
}

void IOFaultMatrixTest::Stop() {
    EXPECT_EQ(ViaInterface() ? Result(input_->StopMonitoring()) : exports_.StopMonitoring(), 1);
    // The stop waited for the thread: it has run to its end.
    EXPECT_EQ(Lines("Zendrilux - IOModule - Begin monitoring condition"),
              Lines("Zendrilux - IOModule - Ending monitoring condition"));
}

// A recording host's start and stop trigger on the first line: it stores both, arms the start
// (the rising edge), and the stop (the falling edge) once the start has called back. The
// failure comes while the start waits, and stays while the host arms the start once more and
// stops it.
void IOFaultMatrixTest::Monitoring(bool meets) {
    StoreTriggers();
    SetLine(kFirstLine, false);
    Arm(Trigger::kStart);
    WaitForRead();
    InjectWhilePolling(meets, "Zendrilux - IOModule - Pooling ended because IO Error");
    // The rise while the SDK fails: a read that failed has ended the wait without callback.
    SetLine(kFirstLine, true);
    size_t expected = meets ? 0 : 1;
    if (expected != 0) {
        ASSERT_TRUE(calls_.WaitForCount(expected));
    }
    Stop();
    EXPECT_EQ(calls_.Count(), expected);
    EXPECT_EQ(capture_.Contains("Zendrilux - IOModule - Pooling ended because IO Error"), meets);

    // Armed again, the start waits for the line to fall, unless every read fails: the stop
    // ends the wait, which calls back as a stopped wait does while the line can be read.
    Arm(Trigger::kStart);
    if (!(meets && Always())) {
        WaitForRead();
        ++expected;
    }
    Stop();
    EXPECT_EQ(calls_.Count(), expected);
    ASSERT_EQ(Control::ClearFailures(), J_OK);

    // With the SDK working again the host arms the stop: the fall calls back once.
    Arm(Trigger::kStop);
    WaitForRead();
    EXPECT_EQ(calls_.Count(), expected);
    SetLine(kFirstLine, false);
    ASSERT_TRUE(calls_.WaitForCount(++expected));
    Stop();
    const auto made = calls_.Calls();
    ASSERT_EQ(made.size(), expected);
    for (const auto& call : made) {
        EXPECT_EQ(call.first, 101U);
        EXPECT_EQ(call.second, 202U);
        EXPECT_NE(call.thread, std::this_thread::get_id());
    }
}

// A line monitor polls while the failure comes; the line pulses up and down while the SDK
// fails. A pulse the failing reads did not see calls nobody back, nor does the end of the
// failure; each later edge calls back once.
void IOFaultMatrixTest::LineMonitor(bool meets) {
    SetLine(kFirstLine, false);
    ASSERT_EQ(SetMonitor(HostLineCallback), 1U);
    EXPECT_EQ(MonitorLevel(), 1);
    WaitForRead();
    InjectWhilePolling(meets, "Level state is unknown at this time.");
    // Once the failing read is over, the reads work again.
    const bool pulse_read = !meets || !Always();
    std::vector<uint32_t> expected;
    for (const bool status : {true, false}) {
        SetLine(kFirstLine, status);
        if (pulse_read) {
            expected.push_back(status ? 0 : 1);
            ASSERT_TRUE(changes_.WaitForCount(expected.size()));
        }
        WaitForRead();
        EXPECT_EQ(changes_.Levels(), expected);
    }
    if (meets && Always()) {
        EXPECT_EQ(MonitorLevel(), kUnknownLevel);
    }
    ASSERT_EQ(Control::ClearFailures(), J_OK);
    // The level read again is the one reported last: no change to report.
    WaitForRead();
    EXPECT_EQ(changes_.Levels(), expected);

    SetLine(kFirstLine, true);
    expected.push_back(0);
    ASSERT_TRUE(changes_.WaitForCount(expected.size()));
    WaitForRead();
    EXPECT_EQ(changes_.Levels(), expected);
    EXPECT_FALSE(changes_.OtherArguments());

    ASSERT_EQ(SetMonitor(nullptr), 1U);
    EXPECT_EQ(Lines("IOLib2: Entering DefaultMonitoringThread"),
              Lines("IOLib2: Exiting DefaultMonitoringThread"));
    EXPECT_EQ(MonitorLevel(), kUnknownLevel);
}

TEST_P(IOFaultMatrixTest, EveryCallKeepsItsContractAndEachEdgeCallsBackOnce) {
    const IOCell& cell = GetParam();
    const Watchdog watchdog(CellName(::testing::TestParamInfo<IOCell>(cell, 0)));
    const bool meets = ReadCallsFunction();
    const uint64_t calls = Control::Calls(cell.function);
    switch (cell.scenario.scenario) {
        case Scenario::kExportedQueries:
        case Scenario::kInterfaceQueries:
            ASSERT_EQ(Control::Fail(cell.function, J_ERR_ERROR, cell.count), J_OK);
            EXPECT_EQ(ViaInterface() ? InterfaceAnswers() : ExportedAnswers(), kExpectedAnswers);
            break;
        case Scenario::kLineStates:
            ASSERT_EQ(Control::Fail(cell.function, J_ERR_ERROR, cell.count), J_OK);
            LineStates(meets);
            break;
        case Scenario::kExportedMonitoring:
        case Scenario::kInterfaceMonitoring:
            Monitoring(meets);
            break;
        case Scenario::kLineMonitor:
            LineMonitor(meets);
            break;
    }
    ASSERT_EQ(Control::ClearFailures(), J_OK);
    // The module's own answers ask the camera nothing, and the line reads nothing else.
    if (!meets || cell.scenario.scenario == Scenario::kExportedQueries ||
        cell.scenario.scenario == Scenario::kInterfaceQueries) {
        EXPECT_EQ(Control::Calls(cell.function), calls);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryNodeFunction, IOFaultMatrixTest,
                         ::testing::ValuesIn(AllCells(kScenarios)), CellName<NamedScenario>);

}  // namespace
}  // namespace tvn::fault_test
