#include "platform/holder_lock.h"

#include <windows.h>

#include "platform/win32/object_name.h"
#include "platform/win32/unique_handle.h"

// The holder keeps a handle to a named mutex; the system closes the handles of a process that
// ends, and the object goes with its last handle. Ownership of the mutex is not used: it
// belongs to a thread, and the host may load and release a camera on different threads, or end
// the loading thread while it still holds the camera.

namespace tvn::platform {

struct HolderLock::Impl {
    win32::UniqueHandle mutex;
};

std::unique_ptr<HolderLock> HolderLock::Take(const std::string& name) {
    const std::string object_name = win32::NamespacedObjectName(name);
    win32::UniqueHandle mutex(CreateMutexA(nullptr, FALSE, object_name.c_str()));
    // Read at once: nothing may run between the call and the reading.
    const DWORD error = GetLastError();
    if (!mutex.valid() || error == ERROR_ALREADY_EXISTS) return nullptr;
    return std::unique_ptr<HolderLock>(
        new HolderLock(std::make_unique<Impl>(Impl{std::move(mutex)})));
}

HolderLock::State HolderLock::Query(const std::string& name) {
    const std::string object_name = win32::NamespacedObjectName(name);
    const win32::UniqueHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, object_name.c_str()));
    const DWORD error = GetLastError();
    if (mutex.valid()) return State::kHeld;
    return error == ERROR_FILE_NOT_FOUND ? State::kFree : State::kUnknown;
}

HolderLock::HolderLock(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HolderLock::~HolderLock() = default;

}  // namespace tvn::platform
