#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "sdk/jai_factory.h"

namespace tvn::sdk {

// Hands a text out by the SDK's rule: the in/out size counts the terminating zero; a buffer
// that is too small gets what fits, zero-terminated, and the size needed.
inline J_Status CopyText(std::string_view text, char* buffer, uint32_t* size) {
    if (size == nullptr || (buffer == nullptr && *size != 0)) return J_ERR_INVALID_PARAMETER;
    const auto needed = static_cast<uint32_t>(text.size() + 1);
    if (*size < needed || buffer == nullptr) {
        if (buffer != nullptr && *size > 0) {
            std::memcpy(buffer, text.data(), *size - 1);
            buffer[*size - 1] = '\0';
        }
        *size = needed;
        return J_ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    *size = needed;
    return J_OK;
}

// Hands a value of its natural size out through an untyped buffer and an in/out size.
template <typename T>
J_Status CopyValue(const T& item, void* value, uint32_t* size) {
    // Handles and addresses are handed out as values too.
    constexpr auto kBytes = static_cast<uint32_t>(sizeof(T));  // NOLINT(bugprone-sizeof-expression)
    if (size == nullptr) return J_ERR_INVALID_PARAMETER;
    if (*size < kBytes) {
        *size = kBytes;
        return J_ERR_BUFFER_TOO_SMALL;
    }
    if (value == nullptr) return J_ERR_INVALID_PARAMETER;
    std::memcpy(value, &item, kBytes);
    *size = kBytes;
    return J_OK;
}

}  // namespace tvn::sdk
