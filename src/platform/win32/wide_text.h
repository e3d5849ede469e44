#pragma once

#include <string>
#include <string_view>

namespace tvn::platform::win32 {

// Narrow texts of the platform interface are in the thread's ANSI code page; the wide Win32
// functions take UTF-16 as wchar_t.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);
// UTF-16 to UTF-8 and back, whatever the code page.
std::string NarrowToUtf8(std::wstring_view text);
std::wstring WidenFromUtf8(std::string_view text);

}  // namespace tvn::platform::win32
