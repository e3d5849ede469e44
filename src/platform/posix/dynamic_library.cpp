/*
 * Wraps the POSIX loader: Load opens a library and hands its handle to an object that closes it on
 * destruction, and LoadedModulePath asks the loader which module an address lies in.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/text.h"

namespace tvn::platform {

struct DynamicLibrary::Impl {
    void* handle = nullptr;
};

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& path) {
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols from resolving references of libraries loaded afterwards.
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
    // The handle is never null, as Load returns before building an object without one. Addresses
    // from FindSymbol must not be used after this.
    dlclose(impl_->handle);
}

void* DynamicLibrary::FindSymbol(const std::string& name) const {
    return dlsym(impl_->handle, name.c_str());
}

std::u16string LoadedModulePath(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') {
        return {};
    }
    // The loader reports the path the module was loaded by, which may be relative.
    std::error_code error;
    const auto path = std::filesystem::absolute(info.dli_fname, error);
    if (error) return {};
    return AnsiToUtf16(path.string());
}

}  // namespace tvn::platform
