#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>

namespace tvn::platform::win32 {
namespace {

// The conversion functions count in int; longer texts are cut, never overrun.
int ClampedLength(std::size_t size) {
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

std::string FromWide(UINT code_page, std::wstring_view text) {
    // The Win32 call treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int length = ClampedLength(text.size());
    // Without an output buffer the call returns the bytes needed. No terminating zero is counted,
    // because the length is passed explicitly: one "é" needs 2 bytes in UTF-8.
    const int needed =
        WideCharToMultiByte(code_page, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string result(static_cast<std::size_t>(needed), '\0');
    const int written = WideCharToMultiByte(code_page, 0, text.data(), length, result.data(),
                                            needed, nullptr, nullptr);
    result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return result;
}

std::wstring ToWide(UINT code_page, std::string_view text) {
    if (text.empty()) return {};
    const int length = ClampedLength(text.size());
    const int needed = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring result(static_cast<std::size_t>(needed), L'\0');
    const int written =
        MultiByteToWideChar(code_page, 0, text.data(), length, result.data(), needed);
    result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return result;
}

}  // namespace

std::wstring Widen(std::string_view text) {
    return ToWide(CP_THREAD_ACP, text);
}

std::wstring WidenFromUtf8(std::string_view text) {
    return ToWide(CP_UTF8, text);
}

std::string Narrow(std::wstring_view text) {
    return FromWide(CP_THREAD_ACP, text);
}

std::string NarrowToUtf8(std::wstring_view text) {
    return FromWide(CP_UTF8, text);
}

}  // namespace tvn::platform::win32
