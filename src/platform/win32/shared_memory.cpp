#include "platform/shared_memory.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/object_name.h"
#include "platform/win32/unique_handle.h"

namespace tvn::platform {

struct SharedMemory::Impl {
    win32::UniqueHandle mapping;
    bool created = false;
};

std::unique_ptr<SharedMemory> SharedMemory::OpenExisting(const std::string& name) {
    const std::string object_name = win32::NamespacedObjectName(name);
    win32::UniqueHandle mapping(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, object_name.c_str()));
    if (!mapping.valid()) return nullptr;
    return std::unique_ptr<SharedMemory>(
        new SharedMemory(std::make_unique<Impl>(Impl{std::move(mapping), false})));
}

std::unique_ptr<SharedMemory> SharedMemory::Create(const std::string& name, std::size_t size) {
    // A page-file backed object is sized by its low word only: larger sizes are refused.
    const uint64_t requested = size;
    if (requested == 0 || requested > UINT32_MAX) return nullptr;
    const std::string object_name = win32::NamespacedObjectName(name);
    win32::UniqueHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                   static_cast<DWORD>(size), object_name.c_str()));
    // Read at once: freeing a temporary on the way could change the thread's last error.
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    if (!mapping.valid()) return nullptr;
    return std::unique_ptr<SharedMemory>(
        new SharedMemory(std::make_unique<Impl>(Impl{std::move(mapping), created})));
}

SharedMemory::SharedMemory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SharedMemory::~SharedMemory() = default;

bool SharedMemory::created() const {
    return impl_->created;
}

std::unique_ptr<MappedView> SharedMemory::Map(std::size_t size) {
    // A zero size would map the whole object, whose size this handle does not know.
    if (size == 0) return nullptr;
    void* data = MapViewOfFile(impl_->mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (data == nullptr) return nullptr;
    return std::unique_ptr<MappedView>(new MappedView(static_cast<uint8_t*>(data), size));
}

MappedView::MappedView(uint8_t* data, std::size_t size) : data_(data), size_(size) {}

// The view keeps the object alive on its own, after the mapping handle is closed.
MappedView::~MappedView() {
    UnmapViewOfFile(data_);
}

}  // namespace tvn::platform
