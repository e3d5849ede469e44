#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tvn::platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// The operating system's handle of an event, as it crosses a plain C interface (the camera
// SDK registers it and sets or resets it from its own threads). On Windows it is the event's
// HANDLE; on POSIX it names the event object inside the platform library.
using NativeEventHandle = void*;

// Sets or resets the event behind a native handle; false when the handle is not an event.
bool SetNativeEvent(NativeEventHandle handle);
bool ResetNativeEvent(NativeEventHandle handle);

// A manual-reset event: once set it stays set, releasing every waiter, until it is reset.
class ManualResetEvent {
public:
    // Creates an unnamed event. Throws std::system_error when the system refuses.
    explicit ManualResetEvent(bool initially_set = false);
    // Creates the named event, or opens it when the name already exists (the initial state then
    // is the existing event's). Names are prefixed with TVN_OBJECT_NAMESPACE when it is set.
    // Throws std::system_error when the system refuses.
    ManualResetEvent(const std::string& name, bool initially_set);
    ~ManualResetEvent();
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    // Waits until the event is set or the time-out (milliseconds, or kInfinite) passes.
    // Returns true when the event was set.
    bool Wait(uint32_t timeout_ms = kInfinite);
    // The longest a waiter looks at this event again before it sleeps, where looking is cheaper
    // than a sleep and a wake-up (Linux; 50 us unless set; a wait for several events takes the
    // shortest of theirs). Zero: waiters sleep at once. Windows events always sleep at once.
    void SetSpinLimit(std::chrono::microseconds limit);

    NativeEventHandle native_handle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Result of WaitForAny: the position of the first set event in the list, or one of these.
inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;

// Waits until at least one of the events is set and returns the lowest position of a set
// event; kWaitTimeout when the time-out passes first; kWaitFailed for an empty or null list or
// one of more than 64 events.
int WaitForAny(std::span<ManualResetEvent* const> events, uint32_t timeout_ms = kInfinite);

}  // namespace tvn::platform
