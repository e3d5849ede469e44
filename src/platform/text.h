#pragma once

#include <string>
#include <string_view>

namespace tvn::platform {

// Conversions between the thread's ANSI code page (UTF-8 on POSIX) and UTF-16. Invalid input
// is replaced, never rejected.
std::u16string AnsiToUtf16(std::string_view text);
std::string Utf16ToAnsi(std::u16string_view text);
// UTF-16 to UTF-8 and back, whatever the code page.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Replaces each %NAME% with the value of the environment variable NAME, as the registry's
// REG_EXPAND_SZ values are expanded; a name that is not set is left as it stands.
std::string ExpandEnvironmentText(std::string_view text);

}  // namespace tvn::platform
