#pragma once

#include <cstdint>
#include <string>

#include "com/com_base.h"

namespace tvn::com {

// The registry form of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
inline std::string GuidToString(REFGUID guid) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // 32 digits, 4 hyphens and 2 braces make 38 characters.
    text.reserve(38);
    const auto put = [&text](uint32_t value, int digits) {
        // Highest digit first, leading zeros kept: 0x01CF with 4 digits uses shifts 12, 8, 4 and 0
        // and gives 01CF.
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
            text += kDigits[(value >> shift) & 0xFu];
        }
    };
    text += '{';
    put(guid.Data1, 8);
    text += '-';
    put(guid.Data2, 4);
    text += '-';
    put(guid.Data3, 4);
    text += '-';
    put(guid.Data4[0], 2);
    put(guid.Data4[1], 2);
    text += '-';
    for (int i = 2; i < 8; ++i) put(guid.Data4[i], 2);
    text += '}';
    return text;
}

inline std::u16string GuidToU16String(REFGUID guid) {
    const std::string text = GuidToString(guid);
    return std::u16string(text.begin(), text.end());  // ASCII only
}

}  // namespace tvn::com
