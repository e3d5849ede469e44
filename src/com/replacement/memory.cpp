#include "com/replacement/memory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The byte length stored in front of the text.
constexpr std::size_t kPrefixSize = sizeof(uint32_t);
// Longest string whose byte length, prefix and terminator fit the 32-bit prefix.
constexpr UINT kMaxLength =
    (std::numeric_limits<uint32_t>::max() - kPrefixSize - sizeof(OLECHAR)) / sizeof(OLECHAR);

std::byte* BlockOf(BSTR text) {
    return reinterpret_cast<std::byte*>(text) - kPrefixSize;
}

uint32_t ByteLengthOf(BSTR text) {
    uint32_t bytes = 0;
    std::memcpy(&bytes, BlockOf(text), kPrefixSize);
    return bytes;
}

}  // namespace

extern "C" {

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > kMaxLength) return nullptr;
    const uint32_t bytes = length * static_cast<uint32_t>(sizeof(OLECHAR));
    auto* block = static_cast<std::byte*>(std::malloc(kPrefixSize + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    std::memcpy(block, &bytes, kPrefixSize);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kPrefixSize);
    if (text) {
        std::memcpy(chars, text, bytes);
    } else {
        std::memset(chars, 0, bytes);
    }
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    const std::size_t length = std::char_traits<OLECHAR>::length(text);
    if (length > kMaxLength) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(length));
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target) return FALSE;
    // Copy first: text may lie inside the old string.
    BSTR copy = SysAllocString(text);
    if (text && !copy) return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

void SysFreeString(BSTR text) {
    if (text) std::free(BlockOf(text));
}

UINT SysStringLen(BSTR text) {
    return text ? ByteLengthOf(text) / static_cast<uint32_t>(sizeof(OLECHAR)) : 0;
}

UINT SysStringByteLen(BSTR text) {
    return text ? ByteLengthOf(text) : 0;
}

LPVOID CoTaskMemAlloc(SIZE_T size) {
    // A request for 0 bytes still yields a block that can be freed, as on Windows.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(LPVOID memory) {
    std::free(memory);
}

}  // extern "C"
