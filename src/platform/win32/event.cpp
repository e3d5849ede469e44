#include "platform/event.h"

#include <windows.h>

#include <array>
#include <system_error>

#include "platform/win32/object_name.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace tvn::platform {

struct ManualResetEvent::Impl {
    win32::UniqueHandle handle;
};

namespace {

win32::UniqueHandle CreateManualResetEvent(const wchar_t* name, bool initially_set) {
    // TRUE asks for manual reset: one Set lets every waiter through, not just one.
    win32::UniqueHandle handle(CreateEventW(nullptr, TRUE, initially_set ? TRUE : FALSE, name));
    if (!handle.valid()) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateEventW");
    }
    return handle;
}

}  // namespace

bool SetNativeEvent(NativeEventHandle handle) {
    return handle != nullptr && SetEvent(static_cast<HANDLE>(handle)) != FALSE;
}

bool ResetNativeEvent(NativeEventHandle handle) {
    return handle != nullptr && ResetEvent(static_cast<HANDLE>(handle)) != FALSE;
}

ManualResetEvent::ManualResetEvent(bool initially_set)
    : impl_(std::make_unique<Impl>(Impl{CreateManualResetEvent(nullptr, initially_set)})) {}

// If an event of that name already exists, it is opened as it stands and initially_set has no
// effect.
ManualResetEvent::ManualResetEvent(const std::string& name, bool initially_set)
    : impl_(std::make_unique<Impl>(Impl{CreateManualResetEvent(
          win32::Widen(win32::NamespacedObjectName(name)).c_str(), initially_set)})) {}

ManualResetEvent::~ManualResetEvent() = default;

void ManualResetEvent::Set() {
    SetEvent(impl_->handle.get());
}

void ManualResetEvent::Reset() {
    ResetEvent(impl_->handle.get());
}

bool ManualResetEvent::Wait(uint32_t timeout_ms) {
    // A timeout of 0 only polls. False covers both a timeout and a failed wait.
    return WaitForSingleObject(impl_->handle.get(), timeout_ms) == WAIT_OBJECT_0;
}

void ManualResetEvent::SetSpinLimit(std::chrono::microseconds) {}

NativeEventHandle ManualResetEvent::native_handle() const {
    return impl_->handle.get();
}

int WaitForAny(std::span<ManualResetEvent* const> events, uint32_t timeout_ms) {
    // One wait covers at most MAXIMUM_WAIT_OBJECTS handles.
    if (events.empty() || events.size() > MAXIMUM_WAIT_OBJECTS) return kWaitFailed;
    // On the stack: the stream thread waits here for every frame.
    std::array<HANDLE, MAXIMUM_WAIT_OBJECTS> handles{};
    for (std::size_t i = 0; i < events.size(); ++i) {
        // One null entry fails the whole call before any waiting starts.
        if (events[i] == nullptr) return kWaitFailed;
        handles[i] = static_cast<HANDLE>(events[i]->native_handle());
    }
    // A wait for any object reports the lowest position among those that are set.
    const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(events.size()), handles.data(),
                                                FALSE, timeout_ms);
    if (result == WAIT_TIMEOUT) return kWaitTimeout;
    // With three events, WAIT_OBJECT_0 + 2 becomes position 2; WAIT_FAILED lies outside the range
    // and ends as kWaitFailed.
    if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + events.size()) {
        return static_cast<int>(result - WAIT_OBJECT_0);
    }
    return kWaitFailed;
}

}  // namespace tvn::platform
