/*
 * Watches an input line by polling: StartMonitoring makes a thread that reads the lines until the
 * wanted level or edge is there, and that thread then calls the host back itself. The thread
 * rereads line mask and delay while it polls, but takes the condition once, at its start. A stop
 * clears the running flag, sets the stop event and joins the thread; a stop from the callback
 * leaves the join to a later one. A derived class supplies the line reads, so it must retire the
 * module before its own part is destroyed.
 */
#include "io/io_module.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "io/host_callback.h"
#include "io/io_texts.h"
#include "platform/debug_output.h"

using tvn::platform::CriticalSectionLock;
using tvn::platform::Thread;

namespace texts = tvn::io::texts;

namespace {

void Log(std::u16string_view message) {
    tvn::platform::DebugOutputWide(message);
}

// The module whose monitoring thread the calling thread is; null on every other thread.
thread_local const CIOModule* t_monitored_module = nullptr;

}  // namespace

std::atomic<CIOModule*> CIOModule::current_{nullptr};

CIOModule* CIOModule::Current() {
    return current_.load();
}

CIOModule::CIOModule() = default;

void CIOModule::BecomeCurrent() {
    current_.store(this);
}

CIOModule::~CIOModule() {
    // Too late for a thread that still polls: the derived ReadInputState is gone by now. After an
    // earlier RetireModule this call finds nothing left to join.
    RetireModule();
}

void CIOModule::RetireModule() {
    CIOModule* self = this;
    // Clears the pointer only while it still names this module, so a module that became current
    // later stays. The exchange overwrites its first argument on failure, hence the local copy.
    current_.compare_exchange_strong(self, nullptr);
    StopMonitoring();
}

// 1500 becomes 1000 and -5 becomes 0. The casts to unsigned wait times rely on this range.
int32_t CIOModule::LimitDelay(int32_t milliseconds) {
    return std::clamp(milliseconds, kMinimumDelay, kMaximumDelay);
}

int32_t CIOModule::IsModulePresent() {
    return module_present_.load();
}

int32_t CIOModule::CloseModule() {
    return StopMonitoring();
}

int32_t CIOModule::SetInputCondition(int32_t condition) {
    input_condition_.store(condition);
    return 1;
}

int32_t CIOModule::GetStartInputCondition(int32_t* condition) {
    *condition = start_condition_.load();
    return 1;
}

int32_t CIOModule::SetStartInputCondition(int32_t condition) {
    start_condition_.store(condition);
    return 1;
}

int32_t CIOModule::GetStopInputCondition(int32_t* condition) {
    *condition = stop_condition_.load();
    return 1;
}

int32_t CIOModule::SetStopInputCondition(int32_t condition) {
    stop_condition_.store(condition);
    return 1;
}

int32_t CIOModule::SetInputLine(uint32_t line) {
    Log(texts::kSetInputLine);
    input_line_.store(line);
    // The new mask is stored first and counts from the running watch's next read. The result of
    // ApplyInputLine is not passed on.
    ApplyInputLine(line);
    return 1;
}

int32_t CIOModule::GetStartInputLine(uint32_t* line) {
    *line = start_input_line_.load();
    return 1;
}

int32_t CIOModule::SetStartInputLine(uint32_t line) {
    start_input_line_.store(line);
    return 1;
}

int32_t CIOModule::GetStopInputLine(uint32_t* line) {
    *line = stop_input_line_.load();
    return 1;
}

int32_t CIOModule::SetStopInputLine(uint32_t line) {
    stop_input_line_.store(line);
    return 1;
}

int32_t CIOModule::SetInputDelay(int32_t milliseconds) {
    input_delay_.store(LimitDelay(milliseconds));
    return 1;
}

int32_t CIOModule::GetInputDelay(int32_t* milliseconds) {
    *milliseconds = input_delay_.load();
    return 1;
}

// A null callback is accepted: a watch then ends without a call.
int32_t CIOModule::SetIOCallback(IOCallback callback, uint32_t first_context,
                                 uint32_t second_context) {
    const CriticalSectionLock lock(monitoring_lock_);
    callback_ = {callback, first_context, second_context};
    return 1;
}

int32_t CIOModule::SetOutputLine(uint32_t line) {
    output_line_.store(line);
    ApplyOutputLine(line);
    return 1;
}

int32_t CIOModule::StartMonitoring() {
    if (input_condition_.load() == static_cast<int32_t>(InputCondition::kNotDefined)) {
        Log(texts::kConditionNotDefined);
        // Runs on the caller's thread, before StartMonitoring returns.
        CallBack();
        return 1;
    }
    Log(texts::kStartingThread);
    bool earlier_thread = false;
    {
        const CriticalSectionLock lock(threads_lock_);
        // A thread that has already finished counts too, since its object stays here until a stop
        // joins it.
        earlier_thread = monitoring_thread_ != nullptr || !stopped_threads_.empty();
    }
    if (earlier_thread) StopMonitoring();
    {
        const CriticalSectionLock lock(monitoring_lock_);
        running_ = true;
    }
    // The event stays set after a stop. Without the reset each sleep of the new thread would end
    // at once and the poll would spin.
    stop_event_.Reset();
    // Suspended until it is recorded, so that a stop from its own callback knows it.
    auto thread = Thread::Create([this] { MonitorConditionThread(); }, Thread::Start::kSuspended);
    if (!thread) return 0;
    // Taken before the move, which leaves the local pointer null; the object itself stays where it
    // is.
    Thread& started = *thread;
    {
        const CriticalSectionLock lock(threads_lock_);
        monitoring_thread_ = std::move(thread);
    }
    started.Resume();
    return 1;
}

int32_t CIOModule::StopMonitoring() {
    {
        const CriticalSectionLock lock(monitoring_lock_);
        running_ = false;
    }
    stop_event_.Set();
    // Compares modules, so a callback of another module's thread takes the waiting path below.
    if (t_monitored_module == this) {
        // From the callback: the thread cannot wait for itself. It ends when the callback
        // returns and is joined by the next stop on a host thread.
        const CriticalSectionLock lock(threads_lock_);
        // Null when the same callback has already stopped the monitoring.
        if (monitoring_thread_) stopped_threads_.push_back(std::move(monitoring_thread_));
        return 1;
    }
    std::unique_ptr<Thread> thread;
    std::vector<std::unique_ptr<Thread>> stopped;
    {
        // Ownership moves out under the lock and the joins follow outside it. A callback that
        // calls StopMonitoring needs this lock, and its thread could not end while a joiner held
        // it.
        const CriticalSectionLock lock(threads_lock_);
        thread = std::move(monitoring_thread_);
        stopped = std::move(stopped_threads_);
    }
    if (thread) AwaitMonitoringThread(*thread);
    // Each of these has been told to end and is past its wait.
    for (const auto& ended : stopped) ended->Join(tvn::platform::kInfinite);
    return 1;
}

void CIOModule::AwaitMonitoringThread(Thread& thread) {
    if (thread.Join(0)) return;
    Log(texts::kStopRunningThread);
    // With the default delay of 200 this is 1000 ms, at most 5000 ms.
    const auto limit = static_cast<uint32_t>(5 * input_delay_.load());
    if (!thread.Join(limit)) {
        // The thread may be inside the camera SDK or the host's callback: it is never killed.
        // The stop has ended its sleep, so it ends after the read or the callback under way.
        Log(texts::kThreadStillRunning);
        thread.Join(tvn::platform::kInfinite);
    }
    Log(texts::kThreadStopped);
}

bool CIOModule::Running() {
    const CriticalSectionLock lock(monitoring_lock_);
    return running_;
}

// Copies the set and leaves it in place, so the next watch calls the same callback again.
CIOModule::Callback CIOModule::TakeCallback() {
    const CriticalSectionLock lock(monitoring_lock_);
    return callback_;
}

void CIOModule::CallBack() {
    const Callback callback = TakeCallback();
    if (callback.function != nullptr) {
        tvn::io::CallIOCallback(callback.function, callback.first_context, callback.second_context);
    }
}

void CIOModule::MonitorConditionThread() {
    t_monitored_module = this;
    Log(texts::kBeginMonitoring);
    int32_t result = 0;
    switch (const auto condition = static_cast<InputCondition>(input_condition_.load())) {
        case InputCondition::kLevelLow:
        case InputCondition::kLevelHigh:
            result = WaitForInputLevel(condition == InputCondition::kLevelHigh);
            break;
        case InputCondition::kRisingEdge:
        case InputCondition::kFallingEdge:
            result = WaitForInputEdge(condition);
            break;
        // Any other code ends the thread with result 0, thus without a call.
        default:
            break;
    }
    if (result != 0) CallBack();
    Log(texts::kEndMonitoring);
    t_monitored_module = nullptr;
}

// Polls until the masked lines have the wanted level, a read fails or a stop comes. The result
// tells only whether the last read succeeded, so a stop after a good read gives 1 as well.
int32_t CIOModule::WaitForInputLevel(bool high) {
    Log(high ? texts::kWaitForHigh : texts::kWaitForLow);
    bool read = false;
    bool found = false;
    bool interrupted = false;
    // The first round reads without sleeping, so a level that is already there ends the wait at
    // once.
    for (bool first_round = true; !interrupted; first_round = false) {
        // The sleep is a wait on the stop event: a stop ends it at once.
        if (!first_round) stop_event_.Wait(static_cast<uint32_t>(input_delay_.load()));
        uint32_t state = 0;
        read = ReadInputState(0, &state) != 0;
        // With mask 4, state 6 is high and state 3 is low. A mask of several lines is high when
        // one of them is set and low when all are clear.
        if (read) found = ((state & input_line_.load()) != 0) == high;
        // Checked after the read, so even a wait that begins after a stop reads once before it
        // ends.
        interrupted = !Running();
        if (!read || found) break;
    }
    if (interrupted) Log(texts::kSearchInterrupted);
    if (!read) Log(texts::kMonitoringFailed);
    if (read && found) Log(texts::kConditionFound);
    return read ? 1 : 0;
}

// An edge is two level waits: a rising one waits for low, then high. A line that is high at the
// start must first be seen low, and a pulse that falls between two reads goes unnoticed. After a
// stop in the first half, the second ends after one read.
int32_t CIOModule::WaitForInputEdge(InputCondition condition) {
    const bool rising = condition == InputCondition::kRisingEdge;
    // A read error in either half ends the wait without callback: the edge was never read.
    if (WaitForInputLevel(!rising) == 0) return 0;
    return WaitForInputLevel(rising);
}
