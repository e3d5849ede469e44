#include "io/input_support.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "io/host_callback.h"
#include "io/io_module.h"
#include "io/io_texts.h"
#include "platform/debug_output.h"

using tvn::platform::CriticalSectionLock;
using tvn::platform::Thread;

namespace texts = tvn::io::texts;

namespace {

// The monitor whose thread the calling thread is; null on every other thread.
thread_local const LineMonitor* t_current_monitor = nullptr;

}  // namespace

bool LineMonitor::Running() {
    return std::atomic_ref<uint8_t>(running).load() != 0;
}

// The flag goes first, so a thread woken by the event finds it at 0. The event stays set, so a
// stop that comes before the wait still cuts it short.
void LineMonitor::Stop() {
    std::atomic_ref<uint8_t>(running).store(0);
    stop_event.Set();
}

CInputSupport::~CInputSupport() {
    RemoveAllMonitors();
}

void* CInputSupport::DeletingDestructor(uint32_t /*flags*/) {
    return this;
}

int32_t CInputSupport::GetMonitorDelay(uint32_t source, uint32_t line) {
    // Removal unlinks under this lock before it frees, so the record outlives the read.
    const CriticalSectionLock lock(monitors_lock_);
    for (const auto& monitor : monitors_) {
        if (monitor->source == source && monitor->line == line) return monitor->delay.load();
    }
    return kNoMonitorDelay;
}

int32_t CInputSupport::GetMonitorLevel(uint32_t source, uint32_t line) {
    const CriticalSectionLock lock(monitors_lock_);
    for (const auto& monitor : monitors_) {
        if (monitor->source == source && monitor->line == line) return monitor->last_level.load();
    }
    return kNoMonitorLevel;
}

// For an existing monitor a non-null callback changes only the delay: the new callback and user
// values are ignored until the monitor is removed and created again.
TableBool CInputSupport::SetLineMonitor(uint32_t source, uint32_t line, LineCallback callback,
                                        int32_t delay, uint32_t first_user_value,
                                        uint32_t second_user_value) {
    FreeRemovedMonitors();
    const int32_t limited = CIOModule::LimitDelay(delay);
    std::unique_ptr<LineMonitor> removed;
    {
        const CriticalSectionLock lock(monitors_lock_);
        const auto found = std::find_if(monitors_.begin(), monitors_.end(), [&](const auto& m) {
            return m->source == source && m->line == line;
        });
        if (found != monitors_.end()) {
            (*found)->delay.store(limited);
            if (callback != nullptr) return 1;
            // Unlinked before it is ended and freed.
            removed = std::move(*found);
            monitors_.erase(found);
        }
    }
    if (removed) {
        Dispose(std::move(removed));
        return 1;
    }
    if (callback == nullptr) return 1;

    auto monitor = std::make_unique<LineMonitor>();
    monitor->source = source;
    monitor->line = line;
    monitor->delay.store(limited);
    monitor->callback = callback;
    monitor->first_user_value = first_user_value;
    monitor->second_user_value = second_user_value;
    monitor->owner = this;
    // Read before the thread exists, so the first callback reports a change from this level, not
    // the level itself.
    monitor->last_level.store(GetInputLevel(source, line));
    LineMonitor& record = *monitor;
    // Created suspended, so that the thread field is set and the monitor is listed before its
    // callback can run and look for it.
    monitor->thread =
        Thread::Create([&record] { DefaultMonitoringThread(record); }, Thread::Start::kSuspended);
    if (!monitor->thread) return 0;
    {
        const CriticalSectionLock lock(monitors_lock_);
        monitors_.push_back(std::move(monitor));
    }
    record.thread->Resume();
    return 1;
}

void CInputSupport::Dispose(std::unique_ptr<LineMonitor> monitor) {
    monitor->Stop();
    if (t_current_monitor == monitor.get()) {
        // Removed from its own callback: the thread ends when the callback returns.
        const CriticalSectionLock lock(monitors_lock_);
        removed_.push_back(std::move(monitor));
        return;
    }
    // Waits without the lock: the callback under way may need it, and the two threads would then
    // wait for each other.
    monitor->thread->Join(tvn::platform::kInfinite);
}

void CInputSupport::FreeRemovedMonitors() {
    MonitorList removed;
    {
        const CriticalSectionLock lock(monitors_lock_);
        // A monitor's thread never waits for itself: its own record stays for a later call.
        for (auto it = removed_.begin(); it != removed_.end();) {
            const auto next = std::next(it);
            if (it->get() != t_current_monitor) removed.splice(removed.end(), removed_, it);
            it = next;
        }
    }
    for (const auto& monitor : removed) monitor->thread->Join(tvn::platform::kInfinite);
}

// Takes one monitor a round, so the lock is free during each wait and a monitor added meanwhile is
// found too.
void CInputSupport::RemoveAllMonitors() {
    for (;;) {
        std::unique_ptr<LineMonitor> monitor;
        {
            const CriticalSectionLock lock(monitors_lock_);
            if (monitors_.empty()) break;
            monitor = std::move(monitors_.front());
            monitors_.pop_front();
        }
        Dispose(std::move(monitor));
    }
    FreeRemovedMonitors();
}

void CInputSupport::DefaultMonitoringThread(LineMonitor& monitor) {
    t_current_monitor = &monitor;
    tvn::platform::DebugOutput(texts::kMonitorThreadStarts);
    // The level the host knows: the one read at creation or the last it was called back with.
    // Levels that cannot be told between two equal ones hide no change to report.
    int32_t reported = monitor.last_level.load();
    while (monitor.Running()) {
        const int32_t level = monitor.owner->GetInputLevel(monitor.source, monitor.line);
        if (level == monitor.last_level.load()) {
            monitor.stop_event.Wait(static_cast<uint32_t>(monitor.delay.load()));
            continue;
        }
        monitor.last_level.store(level);
        if (level == 0 || level == 1) {
            if (level == reported) continue;
            reported = level;
            tvn::io::CallLineCallback(monitor.callback, monitor.source, monitor.line,
                                      static_cast<uint32_t>(level), &monitor.running,
                                      monitor.first_user_value, monitor.second_user_value);
        } else {
            tvn::platform::DebugOutputWide(texts::kLevelUnknown);
        }
    }
    tvn::platform::DebugOutput(texts::kMonitorThreadEnds);
    t_current_monitor = nullptr;
}
