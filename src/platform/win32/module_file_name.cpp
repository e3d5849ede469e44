#include "platform/win32/module_file_name.h"

namespace tvn::platform::win32 {

std::wstring ModuleFileName(HMODULE module) {
    // The call cuts a path that does not fit and says so only through the length it returns.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return {};  // longer than any Windows path
        path.resize(path.size() * 2);
    }
}

}  // namespace tvn::platform::win32
