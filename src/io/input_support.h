#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "host/callbacks.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/thread.h"

// A bool of the host's table: returned as a full 32-bit 0 or 1, whatever the compiler does with
// the upper bytes of a C++ bool.
using TableBool = int32_t;

class CInputSupport;

// One line monitor: a thread that polls one line and calls the host back on every change.
// Callback and user values never change after creation; the host's threads and the monitor's
// thread share the delay, the running flag and the last level, which are atomic.
struct LineMonitor {
    uint32_t source = 0;
    uint32_t line = 0;
    std::atomic<int32_t> delay{0};
    LineCallback callback = nullptr;
    std::unique_ptr<tvn::platform::Thread> thread;
    // The callback receives its address and may set it to 0; every access here is atomic.
    uint8_t running = 1;
    std::atomic<int32_t> last_level{0};
    uint32_t first_user_value = 0;
    uint32_t second_user_value = 0;
    CInputSupport* owner = nullptr;
    // Set when the monitor is removed: ends the poll's sleep at once.
    tvn::platform::ManualResetEvent stop_event;

    bool Running();
    void Stop();
};

// Input support: line monitors, each a thread that polls one line and calls the host back on
// every change. The host calls this object's operations through its table directly, by slot:
// the order and the argument lists below are fixed, one slot each. A virtual destructor would
// take two slots with some compilers and move the host's slot numbers, so slot 1 is one entry
// shaped like the Windows deleting destructor that deletes nothing; the card's destruction calls
// RemoveAllMonitors instead.
class CInputSupport {
public:
    // Slot 0: 0 or 1, or another value when the level cannot be told.
    virtual int32_t GetInputLevel(uint32_t source, uint32_t line) = 0;
    // Slot 1: the host never owns this object; deletes nothing and returns the object.
    virtual void* DeletingDestructor(uint32_t flags);
    virtual TableBool IsInputSupportReady() = 0;
    virtual TableBool GetInputSupportName(char16_t* name) = 0;
    virtual TableBool GetSourceName(int32_t index, char16_t* name) = 0;
    virtual int32_t GetSourceCount() = 0;
    virtual TableBool OpenSource(int32_t value) = 0;
    virtual TableBool CloseSource(int32_t value) = 0;
    virtual int32_t GetLineCount(int32_t source) = 0;
    virtual TableBool GetLineInfo(int32_t source, int32_t index, uint32_t* line,
                                  char16_t* name) = 0;
    // Slot 10: the monitor's delay, -1 without such a monitor.
    virtual int32_t GetMonitorDelay(uint32_t source, uint32_t line);
    // Slot 11: the monitor's last level, 2 without such a monitor.
    virtual int32_t GetMonitorLevel(uint32_t source, uint32_t line);
    // Slot 12: creates a monitor, changes an existing one's delay, or (null callback) removes
    // it. False only when the monitor's thread cannot be created.
    virtual TableBool SetLineMonitor(uint32_t source, uint32_t line, LineCallback callback,
                                     int32_t delay, uint32_t first_user_value,
                                     uint32_t second_user_value);

    static constexpr int32_t kNoMonitorDelay = -1;
    static constexpr int32_t kNoMonitorLevel = 2;

protected:
    CInputSupport() = default;
    ~CInputSupport();
    CInputSupport(const CInputSupport&) = delete;
    CInputSupport& operator=(const CInputSupport&) = delete;

    // Ends every monitor, in creation order, and waits for its thread. The owner calls it while
    // GetInputLevel still works.
    void RemoveAllMonitors();

private:
    using MonitorList = std::list<std::unique_ptr<LineMonitor>>;

    static void DefaultMonitoringThread(LineMonitor& monitor);
    // Joins and frees monitors removed from a monitor's own thread, which could not wait then.
    void FreeRemovedMonitors();
    // Ends a monitor taken from the list: waits for its thread, unless this is that thread.
    void Dispose(std::unique_ptr<LineMonitor> monitor);

    // The list is changed by the host's thread and by callbacks on the monitors' threads; the
    // lock is never held while a thread is joined or the host is called.
    tvn::platform::CriticalSection monitors_lock_;
    MonitorList monitors_;  // in creation order
    MonitorList removed_;   // unlinked from their own thread, still running
};
