#pragma once

#include <string_view>

#if defined(__GNUC__)
#define TVN_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define TVN_PRINTF_FORMAT(format_index, first_argument)
#endif

namespace tvn::platform {

// Writes the prefix ("JAI GigE- ") and the formatted text as one debug message, cut to 512 bytes.
// Camera-supplied texts are passed as "%s" arguments, never as the format.
void LogPrefixed(const char* format, ...) TVN_PRINTF_FORMAT(1, 2);
// Writes the formatted text as it stands, cut to `capacity` bytes (at most 512).
void LogPlainFormatted(size_t capacity, const char* format, ...) TVN_PRINTF_FORMAT(2, 3);
// Writes the formatted text as it stands and whole, however long.
void LogFormatted(const char* format, ...) TVN_PRINTF_FORMAT(1, 2);
// Writes a text as it stands.
void LogPlain(std::string_view text);

}  // namespace tvn::platform
