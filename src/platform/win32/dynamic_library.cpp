#include "platform/dynamic_library.h"

#include <windows.h>

#include "platform/win32/module_file_name.h"

namespace tvn::platform {

struct DynamicLibrary::Impl {
    HMODULE module = nullptr;
};

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& path) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) return nullptr;
    return std::unique_ptr<DynamicLibrary>(
        new DynamicLibrary(std::make_unique<Impl>(Impl{module})));
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::LoadWide(const std::u16string& path) {
    HMODULE module = LoadLibraryW(reinterpret_cast<const wchar_t*>(path.c_str()));
    if (module == nullptr) return nullptr;
    return std::unique_ptr<DynamicLibrary>(
        new DynamicLibrary(std::make_unique<Impl>(Impl{module})));
}

DynamicLibrary::DynamicLibrary(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DynamicLibrary::~DynamicLibrary() {
    FreeLibrary(impl_->module);
}

void* DynamicLibrary::FindSymbol(const std::string& name) const {
    return reinterpret_cast<void*>(GetProcAddress(impl_->module, name.c_str()));
}

std::u16string LoadedModulePath(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module)) {
        return {};
    }
    const std::wstring path = win32::ModuleFileName(module);
    return std::u16string(path.begin(), path.end());
}

}  // namespace tvn::platform
