#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "com/com_base.h"

namespace tvn::com {

// OLECHAR is a UTF-16 code unit on every target (wchar_t on Windows, char16_t elsewhere), so
// these copy code units unchanged.

using OleString = std::basic_string<OLECHAR>;

// The zero-terminated text; empty for null.
inline std::u16string ToU16String(const OLECHAR* text) {
    if (!text) return {};
    return std::u16string(text, text + std::char_traits<OLECHAR>::length(text));
}

inline std::u16string ToU16String(const OLECHAR* text, std::size_t length) {
    if (!text) return {};
    return std::u16string(text, text + length);
}

// The whole string, zeros included; empty for null.
inline std::u16string BstrToU16String(BSTR text) {
    return ToU16String(text, SysStringLen(text));
}

// Text for calls that take OLECHAR strings.
inline OleString ToOleString(std::u16string_view text) {
    return OleString(text.begin(), text.end());
}

}  // namespace tvn::com
