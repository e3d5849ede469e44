/*
 * Checks the exported I/O functions against simulated cameras, calling them by pointer as a host
 * would. The fixture finds the exports; a test loads a grabber, arms a condition and moves a line,
 * and the module calls back into the log that g_calls points at. Progress is measured by counting
 * polls in the simulated SDK instead of sleeping. The exports name no grabber, so several tests
 * pin down which one they act on and what they answer without one. A log must outlive the
 * monitoring that writes to it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "io_test_fixture.h"
#include "platform/text.h"

namespace tvn::module_test {
namespace {

// The callback receives just two 32-bit numbers, so it reaches the log through this global. It has
// to be set before StartMonitoring and stay valid until monitoring has ended.
HostCallLog* g_calls = nullptr;

void TVN_CDECL HostCallback(uint32_t first, uint32_t second) {
    g_calls->Add({first, second, std::this_thread::get_id()});
}

#if defined(_WIN32) && !defined(_WIN64)
// A host function declared for the wrong convention: it removes its own arguments.
void __stdcall StdcallHostCallback(uint32_t first, uint32_t second) {
    g_calls->Add({first, second, std::this_thread::get_id()});
}
#endif

class IOExportsTest : public IOTest {
protected:
    void SetUp() override {
        IOTest::SetUp();
        g_calls = &calls_;
    }
    void TearDown() override {
        // Stopping comes first so that no watching thread is left to use calls_. The check covers
        // a SetUp that failed before finding the function.
        if (exports_.StopMonitoring != nullptr) exports_.StopMonitoring();
        grabber_ = {};
        // Cleared last, because HostCallback dereferences it and ending a wait, by stopping or by
        // release, can still call back.
        g_calls = nullptr;
    }
    void LoadGrabber() {
        grabber_ = NewLoadedGrabber();
        ASSERT_TRUE(grabber_.grabber);
    }
    // Arms condition on the line mask through the exported functions, as a recording host does.
    void Arm(int32_t condition, uint32_t line_mask, int32_t delay = 1) {
        ASSERT_EQ(exports_.SetIOCallback(HostCallback, 101, 202), 1);
        ASSERT_EQ(exports_.SetInputCondition(condition), 1);
        ASSERT_EQ(exports_.SetInputLine(line_mask), 1);
        ASSERT_EQ(exports_.SetInputDelay(delay), 1);
        // Starting comes last because it acts on the values stored before it; with condition -1
        // the callback has already run when it returns.
        ASSERT_EQ(exports_.StartMonitoring(), 1);
    }

    HostCallLog calls_;
    host_support::GrabberInterfaces grabber_;
};

// Every function but IsModulePresent answers 0 and does nothing without a loaded grabber.
// A delay set through the exports reaches `current`'s module and leaves `other`'s at 200.
void ExpectTheExportsActOn(const IOModuleFunctions& io,
                           const host_support::GrabberInterfaces& current,
                           const host_support::GrabberInterfaces& other) {
    // 77 differs from the initial 200, so the two reads below tell which module was reached;
    // `other` must still have its initial delay.
    EXPECT_EQ(io.SetInputDelay(77), 1);
    LONG delay = 0;
    EXPECT_EQ(current.input->GetInputDelay(&delay), S_OK);
    EXPECT_EQ(delay, 77);
    EXPECT_EQ(other.input->GetInputDelay(&delay), S_OK);
    EXPECT_EQ(delay, 200);
}

void ExpectNoModule(const IOModuleFunctions& io) {
    // Marker values: they are compared at the end to show that a call answering 0 has written
    // nothing through its pointers.
    int32_t value = 5;
    uint32_t line = 5;
    char name[64] = "unchanged";
    EXPECT_EQ(io.IsModulePresent(), 0);
    EXPECT_EQ(io.GetModuleCount(), 0);
    EXPECT_EQ(io.GetInputLineCount(), 0);
    EXPECT_EQ(io.GetOutputLineCount(), 0);
    EXPECT_EQ(io.GetInputDelay(&value), 0);
    EXPECT_EQ(io.GetInputLineInfo(0, name, &line), 0);
    EXPECT_EQ(io.GetModuleID(&value), 0);
    EXPECT_EQ(io.GetModuleName(name), 0);
    EXPECT_EQ(io.GetOutputLineInfo(1, 2, 3), 0);
    EXPECT_EQ(io.GetStartInputCondition(&value), 0);
    EXPECT_EQ(io.GetStartInputLine(&line), 0);
    EXPECT_EQ(io.GetStopInputCondition(&value), 0);
    EXPECT_EQ(io.GetStopInputLine(&line), 0);
    EXPECT_EQ(io.InitModule(1), 0);
    EXPECT_EQ(io.SetIOCallback(HostCallback, 1, 2), 0);
    EXPECT_EQ(io.SetInputCondition(-1), 0);
    EXPECT_EQ(io.SetInputDelay(10), 0);
    EXPECT_EQ(io.SetInputLine(1), 0);
    EXPECT_EQ(io.SetOutputLine(1), 0);
    EXPECT_EQ(io.SetStartInputCondition(1), 0);
    EXPECT_EQ(io.SetStartInputLine(1), 0);
    EXPECT_EQ(io.SetStopInputCondition(1), 0);
    EXPECT_EQ(io.SetStopInputLine(1), 0);
    EXPECT_EQ(io.StartMonitoring(), 0);
    EXPECT_EQ(io.StopMonitoring(), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(line, 5u);
    EXPECT_STREQ(name, "unchanged");
}

TEST_F(IOExportsTest, NothingBeforeAGrabberIsLoaded) {
    ExpectNoModule(exports_);
    // Creating a grabber without Load must not make it the current module; the variable keeps it
    // alive during the second check.
    const auto unloaded = NewGrabber();
    ExpectNoModule(exports_);
    EXPECT_EQ(calls_.Count(), 0u);
}

TEST_F(IOExportsTest, NothingAfterTheGrabberIsReleased) {
    LoadGrabber();
    EXPECT_EQ(exports_.IsModulePresent(), 1);
    // Drops the fixture's references, and with them the card, while the module itself stays loaded
    // and the function pointers stay callable.
    grabber_ = {};
    ExpectNoModule(exports_);
}

TEST_F(IOExportsTest, DescribesTheModuleAndItsLines) {
    LoadGrabber();
    EXPECT_EQ(exports_.IsModulePresent(), 1);
    EXPECT_EQ(exports_.GetModuleCount(), 1);
    EXPECT_EQ(exports_.GetInputLineCount(), 2);
    EXPECT_EQ(exports_.GetOutputLineCount(), 0);
    EXPECT_EQ(exports_.GetOutputLineInfo(1, 2, 3), 0);
    EXPECT_EQ(exports_.InitModule(9), 1);
    EXPECT_EQ(exports_.SetOutputLine(3), 1);
    char name[64] = {};
    EXPECT_EQ(exports_.GetModuleName(name), 1);
    EXPECT_STREQ(name, "Jai");
    int32_t id = 7;
    EXPECT_EQ(exports_.GetModuleID(&id), 1);
    EXPECT_EQ(id, 0);
    const struct {
        int32_t index;
        const char* name;
        uint32_t mask;
    } lines[] = {{0, "Input 0", 1}, {1, "Input 1", 2}, {2, "Input 0", 1}, {-1, "Input 0", 1}};
    for (const auto& line : lines) {
        uint32_t mask = 0;
        // Fills 63 bytes and keeps the last one zero. If the call left out its terminating zero,
        // "Input 0" would read as "Input 0xxx..." and the comparison would fail.
        std::memset(name, 'x', sizeof name - 1);
        EXPECT_EQ(exports_.GetInputLineInfo(line.index, name, &mask), 1);
        EXPECT_STREQ(name, line.name) << line.index;
        EXPECT_EQ(mask, line.mask) << line.index;
    }
}

TEST_F(IOExportsTest, DelayAndStoredValues) {
    LoadGrabber();
    int32_t delay = 0;
    EXPECT_EQ(exports_.GetInputDelay(&delay), 1);
    EXPECT_EQ(delay, 200);
    // A delay is clamped to 0..1000: -1 is kept as 0 and 1001 as 1000, and the call still answers
    // 1. The first pair names the element type for the braces after it.
    for (const auto& [given, kept] : {std::pair{-1, 0}, {0, 0}, {1000, 1000}, {1001, 1000}}) {
        EXPECT_EQ(exports_.SetInputDelay(given), 1);
        exports_.GetInputDelay(&delay);
        EXPECT_EQ(delay, kept) << given;
    }
    int32_t condition = 0;
    uint32_t line = 0;
    exports_.GetStartInputCondition(&condition);
    EXPECT_EQ(condition, -1);
    exports_.GetStopInputLine(&line);
    EXPECT_EQ(line, 1u);
    EXPECT_EQ(exports_.SetStartInputCondition(2), 1);
    EXPECT_EQ(exports_.SetStopInputCondition(3), 1);
    EXPECT_EQ(exports_.SetStartInputLine(2), 1);
    EXPECT_EQ(exports_.SetStopInputLine(2), 1);
    exports_.GetStartInputCondition(&condition);
    EXPECT_EQ(condition, 2);
    exports_.GetStopInputCondition(&condition);
    EXPECT_EQ(condition, 3);
    exports_.GetStartInputLine(&line);
    EXPECT_EQ(line, 2u);
    exports_.GetStopInputLine(&line);
    EXPECT_EQ(line, 2u);
}

// One armed condition: the line values the camera shows in turn; the callback must come with
// the last of them and not before.
struct Trigger {
    const char* name;
    int32_t condition;
    uint32_t mask;
    const char* node;
    // The level before arming, which an edge condition must not take for an edge.
    bool initially;
    std::vector<bool> steps;
};

TEST_F(IOExportsTest, EachConditionFiresWhenTheLineSays) {
    LoadGrabber();
    // The level conditions are 0 for low and 1 for high, the edges 2 for rising and 3 for falling.
    // The rising case starts high and needs a low before the final high, so its first true must
    // not count.
    const Trigger triggers[] = {
        {"low", 0, 1, kFirstLine, true, {true, false}},
        {"high", 1, 1, kFirstLine, false, {false, true}},
        {"high on the second line", 1, 2, kSecondLine, false, {false, true}},
        {"rising", 2, 1, kFirstLine, true, {true, false, false, true}},
        {"falling", 3, 2, kSecondLine, false, {false, true, true, false}},
    };
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        HostCallLog calls;
        g_calls = &calls;
        SetLine(trigger.node, trigger.initially);
        Arm(trigger.condition, trigger.mask);
        for (size_t step = 0; step < trigger.steps.size(); ++step) {
            SetLine(trigger.node, trigger.steps[step]);
            if (step + 1 == trigger.steps.size()) break;
            // The start of a second poll is taken as proof that the first, itself begun after
            // SetLine, has been judged. So two polls show that this level brought no callback.
            ASSERT_TRUE(WaitForPolls(2));
            EXPECT_EQ(calls.Count(), 0u) << "after step " << step;
        }
        ASSERT_TRUE(calls.WaitForCount(1));
        // Stopped before the log is read, so that a late second call would be counted too.
        EXPECT_EQ(exports_.StopMonitoring(), 1);
        const auto made = calls.Calls();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].first, 101u);
        EXPECT_EQ(made[0].second, 202u);
        EXPECT_NE(made[0].thread, std::this_thread::get_id());
        g_calls = &calls_;
    }
}

TEST_F(IOExportsTest, UndefinedConditionCallsBackAtOnce) {
    LoadGrabber();
    const uint64_t polls = Polls();
    Arm(-1, 1);
    // No waiting is needed: StartMonitoring makes this call itself, on the caller's thread, and
    // reads no line.
    ASSERT_EQ(calls_.Count(), 1u);
    EXPECT_EQ(calls_.Calls()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(Polls(), polls);
}

TEST_F(IOExportsTest, UnknownConditionNeverCallsBack) {
    LoadGrabber();
    SetLine(kFirstLine, true);
    const uint64_t polls = Polls();
    for (const int32_t code : {4, 99, -7}) {
        Arm(code, 1);
        EXPECT_EQ(exports_.StopMonitoring(), 1);
    }
    EXPECT_EQ(calls_.Count(), 0u);
    EXPECT_EQ(Polls(), polls);
}

TEST_F(IOExportsTest, StopInterruptsAndRestartWatchesAgain) {
    LoadGrabber();
    // Taken before arming: the first poll may start before Arm returns, and a count taken later
    // could miss it and wait for one more.
    const uint64_t polls = Polls();
    Arm(1, 1, 1000);
    ASSERT_TRUE(WaitForPolls(1, polls));
    EXPECT_EQ(exports_.StopMonitoring(), 1);
    // The interrupted wait calls back, the line being readable.
    EXPECT_EQ(calls_.Count(), 1u);
    EXPECT_EQ(exports_.StopMonitoring(), 1);
    EXPECT_EQ(calls_.Count(), 1u);
    Arm(1, 1, 0);
    ASSERT_TRUE(WaitForPolls(2));
    EXPECT_EQ(calls_.Count(), 1u);
    SetLine(kFirstLine, true);
    // Two in total: one from the interrupted wait and one from the raised line.
    ASSERT_TRUE(calls_.WaitForCount(2));
}

// An unreadable status node is a failed read, not a low line: the wait ends without callback.
TEST_F(IOExportsTest, UnreadableLineEndsTheWaitWithoutCallback) {
    LoadGrabber();
    const uint64_t lookups = sim::Control::Calls("J_Camera_GetNodeByName");
    sim::Control::FailAlways("J_Camera_GetNodeByName", J_ERR_NODE_NOT_FOUND, "", kFirstLine);
    Arm(0, 1, 0);
    // Waits on lookups because Polls() counts value reads, which need the node that the lookup
    // fails to give.
    ASSERT_TRUE(platform::SpinUntil(
        [&] { return sim::Control::Calls("J_Camera_GetNodeByName") > lookups; }, kPatience));
    EXPECT_EQ(exports_.StopMonitoring(), 1);
    sim::Control::ClearFailures();
    EXPECT_EQ(calls_.Count(), 0u);
}

TEST_F(IOExportsTest, LineOutsideTheCardsLinesReadsLow) {
    LoadGrabber();
    SetLine(kFirstLine, true);
    SetLine(kSecondLine, true);
    // Mask 4 is bit 2, a third line, while the card has bits 0 and 1. Both of those are high, so
    // the callback must come from mask 4 reading low.
    Arm(0, 4);
    ASSERT_TRUE(calls_.WaitForCount(1));
    EXPECT_EQ(exports_.StopMonitoring(), 1);
}

TEST_F(IOExportsTest, NullCallbackIsNeverCalled) {
    LoadGrabber();
    ASSERT_EQ(exports_.SetIOCallback(nullptr, 1, 2), 1);
    // Condition -1 takes the immediate path and condition 1 below the watching thread; each would
    // call through the null pointer if it did not check.
    ASSERT_EQ(exports_.SetInputCondition(-1), 1);
    EXPECT_EQ(exports_.StartMonitoring(), 1);
    ASSERT_EQ(exports_.SetInputCondition(1), 1);
    ASSERT_EQ(exports_.SetInputLine(1), 1);
    ASSERT_EQ(exports_.SetInputDelay(0), 1);
    SetLine(kFirstLine, true);
    const uint64_t polls = Polls();
    EXPECT_EQ(exports_.StartMonitoring(), 1);
    ASSERT_TRUE(WaitForPolls(1, polls));
    EXPECT_EQ(exports_.StopMonitoring(), 1);
}

TEST_F(IOExportsTest, TheLastLoadedGrabberIsTheCurrentModule) {
    const auto first = NewLoadedGrabber();
    auto second = NewLoadedGrabber();
    ASSERT_TRUE(first.input && second.input);
    ExpectTheExportsActOn(exports_, second, first);
    second = {};
    // The current card is gone; the other one is not made current again.
    ExpectNoModule(exports_);
    LONG delay = 0;
    EXPECT_EQ(first.input->GetInputDelay(&delay), S_OK);
    EXPECT_EQ(delay, 200);
}

// Both cameras of the world are taken, so a third grabber's Load fails: the I/O functions go on
// acting on the last grabber that loaded, also once the failed one is released.
TEST_F(IOExportsTest, AFailedLoadLeavesTheCurrentModule) {
    const auto first = NewLoadedGrabber();
    const auto second = NewLoadedGrabber();
    ASSERT_TRUE(first.input && second.input);
    {
        host_support::GrabberInterfaces third;
        const auto grabber = NewGrabber();
        ASSERT_EQ(host_support::GrabberInterfaces::Query(grabber.Get(), &third), S_OK);
        com::ScopedBstr path(platform::AnsiToUtf16(registry_path_));
        std::string failure;
#if defined(__MINGW32__)
        // No exception leaves the DLL: the text arrives as error information.
        EXPECT_EQ(third.grabber->Load(path.Get()), DISP_E_EXCEPTION);
        if (const auto error = host_support::TakeErrorInfo()) {
            failure = platform::Utf16ToUtf8(error->description);
        }
#else
        try {
            third.grabber->Load(path.Get());
        } catch (const char* text) {
            failure = text;
        }
#endif
        EXPECT_EQ(failure, "Could not find any free camera!");
        EXPECT_EQ(exports_.IsModulePresent(), 1);
    }
    EXPECT_EQ(exports_.IsModulePresent(), 1);
    EXPECT_EQ(exports_.GetInputLineCount(), 2);
    ExpectTheExportsActOn(exports_, second, first);
}

TEST_F(IOExportsTest, ReleasingTheGrabberWhileMonitoringEndsTheThread) {
    LoadGrabber();
    const uint64_t polls = Polls();
    Arm(1, 1, 1000);
    ASSERT_TRUE(WaitForPolls(1, polls));
    // Released without StopMonitoring. The count is read right after, so the callback has to be
    // made before the release returns.
    grabber_ = {};
    // The card's destruction ended the wait (an interrupted wait calls back).
    EXPECT_EQ(calls_.Count(), 1u);
    ExpectNoModule(exports_);
}

#if defined(_WIN32) && !defined(_WIN64)
TEST_F(IOExportsTest, StdcallCallbackLeavesTheStackSound) {
    LoadGrabber();
    for (int round = 0; round < 3; ++round) {
        HostCallLog calls;
        g_calls = &calls;
        SetLine(kFirstLine, false);
        // On 32-bit Windows a __stdcall function pops its 8 bytes of arguments and a __cdecl
        // caller pops them again, so the module has to restore its stack pointer after the call.
        ASSERT_EQ(exports_.SetIOCallback(reinterpret_cast<IOCallback>(&StdcallHostCallback), 5, 6),
                  1);
        ASSERT_EQ(exports_.SetInputCondition(2), 1);
        ASSERT_EQ(exports_.SetInputLine(1), 1);
        ASSERT_EQ(exports_.SetInputDelay(0), 1);
        ASSERT_EQ(exports_.StartMonitoring(), 1);
        ASSERT_TRUE(WaitForPolls(2));
        SetLine(kFirstLine, true);
        ASSERT_TRUE(calls.WaitForCount(1));
        EXPECT_EQ(exports_.StopMonitoring(), 1);
        EXPECT_EQ(calls.Calls()[0].first, 5u);
        EXPECT_EQ(calls.Calls()[0].second, 6u);
        g_calls = &calls_;
    }
}
#endif

}  // namespace
}  // namespace tvn::module_test
