#include "platform/text.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace tvn::platform {
namespace {

// wchar_t is UTF-16 on Windows, so the two string types share one representation.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring_view AsWide(std::u16string_view text) {
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view text) {
    const std::wstring wide = win32::Widen(text);
    return {reinterpret_cast<const char16_t*>(wide.data()), wide.size()};
}

std::string Utf16ToAnsi(std::u16string_view text) {
    return win32::Narrow(AsWide(text));
}

std::string Utf16ToUtf8(std::u16string_view text) {
    return win32::NarrowToUtf8(AsWide(text));
}

std::u16string Utf8ToUtf16(std::string_view text) {
    const std::wstring wide = win32::WidenFromUtf8(text);
    return {reinterpret_cast<const char16_t*>(wide.data()), wide.size()};
}

std::string ExpandEnvironmentText(std::string_view text) {
    const std::string source(text);
    std::string expanded(source.size() + 1, '\0');
    for (;;) {
        const DWORD needed = ExpandEnvironmentStringsA(source.c_str(), expanded.data(),
                                                       static_cast<DWORD>(expanded.size()));
        // On failure the caller gets its text back unexpanded.
        if (needed == 0) return source;
        // The count includes the terminating zero: for "abc" it is 4, and the result is cut to 3.
        // A larger count than the buffer means another round, repeated in case a variable grows in
        // between.
        if (needed <= expanded.size()) {
            expanded.resize(needed - 1);  // without the terminating zero
            return expanded;
        }
        expanded.assign(needed, '\0');
    }
}

}  // namespace tvn::platform
