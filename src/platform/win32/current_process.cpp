#include "platform/current_process.h"

#include <windows.h>

#include "platform/win32/module_file_name.h"
#include "platform/win32/wide_text.h"

namespace tvn::platform {

std::string CurrentExecutablePath() {
    return win32::Narrow(win32::ModuleFileName(nullptr));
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
