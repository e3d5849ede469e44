#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/callbacks.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/thread.h"

// InputCondition codes: what the monitoring waits for on the input line.
enum class InputCondition : int32_t {
    kNotDefined = -1,
    kLevelLow = 0,
    kLevelHigh = 1,
    kRisingEdge = 2,
    kFallingEdge = 3,
};

// The I/O module: one input condition on one input line, watched by a monitoring thread that
// calls the host's I/O callback once the condition is met, plus the host's start and stop
// conditions and lines, which it only stores. The line-specific operations are the card's.
//
// The host's threads write the condition, line, delay and callback while a monitoring thread
// reads them: those are atomic, and the callback with its two contexts is one set under the
// monitoring lock, copied out before the call so that no lock is held while the host runs.
class CIOModule {
public:
    // The module the exported I/O functions act on: the one that most recently became current,
    // null once it is destroyed (or retired by its card).
    static CIOModule* Current();

    CIOModule();
    virtual ~CIOModule();
    CIOModule(const CIOModule&) = delete;
    CIOModule& operator=(const CIOModule&) = delete;

    virtual int32_t IsModulePresent();
    virtual int32_t GetModuleCount() = 0;
    virtual int32_t GetModuleName(char* name) = 0;
    virtual int32_t GetModuleID(int32_t* id) = 0;
    virtual int32_t InitModule(int32_t value) = 0;
    virtual int32_t CloseModule();
    virtual int32_t SetInputCondition(int32_t condition);
    virtual int32_t GetStartInputCondition(int32_t* condition);
    virtual int32_t SetStartInputCondition(int32_t condition);
    virtual int32_t GetStopInputCondition(int32_t* condition);
    virtual int32_t SetStopInputCondition(int32_t condition);
    virtual int32_t SetInputLine(uint32_t line);
    virtual int32_t GetStartInputLine(uint32_t* line);
    virtual int32_t SetStartInputLine(uint32_t line);
    virtual int32_t GetStopInputLine(uint32_t* line);
    virtual int32_t SetStopInputLine(uint32_t line);
    virtual int32_t SetInputDelay(int32_t milliseconds);
    virtual int32_t GetInputDelay(int32_t* milliseconds);
    virtual int32_t SetIOCallback(IOCallback callback, uint32_t first_context,
                                  uint32_t second_context);
    // 1 when monitoring began (or the callback ran at once for an undefined condition), 0 when
    // the thread could not be created.
    virtual int32_t StartMonitoring();
    // Ends the monitoring thread and waits for it; called on the monitoring thread itself (from
    // the callback) it only asks the thread to end. Always 1.
    virtual int32_t StopMonitoring();
    virtual int32_t GetInputLineCount() = 0;
    virtual int32_t GetInputLineInfo(int32_t index, char* name, uint32_t* line_mask) = 0;
    // Reads the input lines as a bit mask into state; nonzero on success.
    virtual int32_t ReadInputState(int32_t module, uint32_t* state) = 0;
    virtual int32_t ApplyInputLine(uint32_t line) = 0;
    virtual int32_t SetOutputLine(uint32_t line);
    virtual int32_t ApplyOutputLine(uint32_t line) = 0;
    virtual int32_t GetOutputLineCount() = 0;
    virtual int32_t GetOutputLineInfo(int32_t first, int32_t second, int32_t third) = 0;

    // The monitoring delay limits: every value is kept within them.
    static constexpr int32_t kMinimumDelay = 0;
    static constexpr int32_t kMaximumDelay = 1000;
    static int32_t LimitDelay(int32_t milliseconds);

protected:
    // Makes this the current module. The owner calls it once it is constructed whole: one
    // whose construction fails never was current, so its end leaves the current one alone.
    void BecomeCurrent();
    // The line mask the monitoring watches.
    uint32_t InputLine() const { return input_line_.load(); }
    // Stops being the current module (when it still is) and ends the monitoring, so that no
    // exported call and no monitoring thread reaches the owner after this. The card calls it
    // before it gives its camera back.
    void RetireModule();

private:
    struct Callback {
        IOCallback function = nullptr;
        uint32_t first_context = 0;
        uint32_t second_context = 0;
    };

    void MonitorConditionThread();
    // 1 when the line could be read to the end of the wait, 0 after a read error.
    int32_t WaitForInputLevel(bool high);
    int32_t WaitForInputEdge(InputCondition condition);
    bool Running();
    Callback TakeCallback();
    void CallBack();
    // Waits for the thread of the latest start as the host's stop does: 5 x the delay, then
    // a report, then for as long as it takes (a thread is never killed).
    void AwaitMonitoringThread(tvn::platform::Thread& thread);

    static std::atomic<CIOModule*> current_;

    tvn::platform::CriticalSection monitoring_lock_;
    Callback callback_;     // guarded by monitoring_lock_
    bool running_ = false;  // guarded by monitoring_lock_
    // Set by a stop: it ends the poll's sleep at once.
    tvn::platform::ManualResetEvent stop_event_;
    std::atomic<int32_t> module_present_{1};
    // The monitoring thread of the latest start, and the threads that were stopped from a
    // monitoring thread (which never waits for one) and are joined by the next stop on a host
    // thread; guarded by threads_lock_, which is never held while a thread is joined.
    tvn::platform::CriticalSection threads_lock_;
    std::unique_ptr<tvn::platform::Thread> monitoring_thread_;
    std::vector<std::unique_ptr<tvn::platform::Thread>> stopped_threads_;
    std::atomic<int32_t> input_condition_{static_cast<int32_t>(InputCondition::kNotDefined)};
    std::atomic<uint32_t> input_line_{0};
    std::atomic<uint32_t> output_line_{0};
    std::atomic<int32_t> input_delay_{200};
    std::atomic<int32_t> start_condition_{static_cast<int32_t>(InputCondition::kNotDefined)};
    std::atomic<int32_t> stop_condition_{static_cast<int32_t>(InputCondition::kNotDefined)};
    std::atomic<uint32_t> start_input_line_{1};
    std::atomic<uint32_t> stop_input_line_{1};
};
