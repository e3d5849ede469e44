#include "platform/current_process.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace tvn::platform {

std::string CurrentExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return win32::Narrow(path);
        }
        path.resize(path.size() * 2);  // cut short: try a larger buffer
    }
}

std::optional<std::string> GetEnvironment(const std::string& name) {
    const std::wstring wide_name = win32::Widen(name);
    std::wstring value(64, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        // An empty value also reads as length 0, but without an error.
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return win32::Narrow(value);
        }
        value.resize(length);  // the size needed, with the terminating zero
    }
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    SetEnvironmentVariableW(win32::Widen(name).c_str(),
                            value ? win32::Widen(*value).c_str() : nullptr);
}

uint32_t CurrentProcessId() {
    return GetCurrentProcessId();
}

}  // namespace tvn::platform
