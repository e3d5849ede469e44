/*
 * Turns printf-style calls into single debug messages for DebugOutput. The prefixed and
 * capacity-limited writers format in a stack buffer and cut what does not fit; the unlimited one
 * measures the text, then formats it into a string of that size.
 */
#include "platform/debug_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/debug_output.h"
#include "platform/platform_texts.h"

namespace tvn::platform {
namespace {

constexpr size_t kMessageSize = 512;

}  // namespace

void LogPrefixed(const char* format, ...) {
    char buffer[kMessageSize];
    // Without the terminating zero the prefix is 10 bytes, so 502 remain: 501 for text and one for
    // its zero.
    constexpr size_t kPrefixLength = sizeof(texts::kDebugLogPrefix) - 1;
    std::memcpy(buffer, texts::kDebugLogPrefix, kPrefixLength);
    va_list arguments;
    va_start(arguments, format);
    const int written =
        std::vsnprintf(buffer + kPrefixLength, kMessageSize - kPrefixLength, format, arguments);
    va_end(arguments);
    if (written < 0) buffer[kPrefixLength] = '\0';
    DebugOutput(buffer);
}

void LogPlainFormatted(size_t capacity, const char* format, ...) {
    char buffer[kMessageSize];
    va_list arguments;
    va_start(arguments, format);
    // The capacity includes the terminating zero: 100 lets 99 characters through, and 0 is raised
    // to 1, giving an empty message.
    const int written =
        std::vsnprintf(buffer, std::clamp<size_t>(capacity, 1, kMessageSize), format, arguments);
    va_end(arguments);
    if (written < 0) buffer[0] = '\0';
    DebugOutput(buffer);
}

void LogFormatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measured;
    // Measuring uses up a va_list, so it gets a copy and the original stays fresh for the second
    // pass.
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    std::string text;
    try {
        text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    // The string's terminating zero is room for the one vsnprintf writes.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    DebugOutput(text);
}

void LogPlain(std::string_view text) {
    DebugOutput(text);
}

}  // namespace tvn::platform
