#include "platform/named_mutex.h"

#include <windows.h>

#include "platform/win32/object_name.h"
#include "platform/win32/unique_handle.h"

namespace tvn::platform {

struct NamedMutex::Impl {
    win32::UniqueHandle mutex;
};

std::unique_ptr<NamedMutex> NamedMutex::Open(const std::string& name) {
    win32::UniqueHandle mutex(
        CreateMutexA(nullptr, FALSE, win32::NamespacedObjectName(name).c_str()));
    if (!mutex.valid()) return nullptr;
    return std::unique_ptr<NamedMutex>(
        new NamedMutex(std::make_unique<Impl>(Impl{std::move(mutex)})));
}

NamedMutex::NamedMutex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

NamedMutex::~NamedMutex() = default;

bool NamedMutex::Lock() {
    // A holder that ended without releasing abandons the mutex to the next waiter, who then
    // holds it.
    const DWORD result = WaitForSingleObject(impl_->mutex.get(), INFINITE);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void NamedMutex::Unlock() {
    ReleaseMutex(impl_->mutex.get());
}

}  // namespace tvn::platform
