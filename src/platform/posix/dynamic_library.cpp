#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include "platform/text.h"

namespace tvn::platform {

struct DynamicLibrary::Impl {
    void* handle = nullptr;
};

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->handle = handle;
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(std::move(impl)));
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::LoadWide(const std::u16string& path) {
    return Load(Utf16ToUtf8(path));
}

DynamicLibrary::DynamicLibrary(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DynamicLibrary::~DynamicLibrary() {
    dlclose(impl_->handle);
}

void* DynamicLibrary::FindSymbol(const std::string& name) const {
    return dlsym(impl_->handle, name.c_str());
}

}  // namespace tvn::platform
