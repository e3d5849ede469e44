#include "platform/debug_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/platform_texts.h"

namespace tvn::platform {
namespace {

constexpr size_t kMessageSize = 512;

}  // namespace

void LogPrefixed(const char* format, ...) {
    char buffer[kMessageSize];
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
    const int written =
        std::vsnprintf(buffer, std::clamp<size_t>(capacity, 1, kMessageSize), format, arguments);
    va_end(arguments);
    if (written < 0) buffer[0] = '\0';
    DebugOutput(buffer);
}

void LogPlain(std::string_view text) {
    DebugOutput(text);
}

}  // namespace tvn::platform
