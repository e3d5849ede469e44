#pragma once

#include <windows.h>

#include <string>

namespace tvn::platform::win32 {

// The full path of a loaded module (nullptr: the executable); empty when it cannot be read.
std::wstring ModuleFileName(HMODULE module);

}  // namespace tvn::platform::win32
