#include "platform/text.h"

#include <cstdint>

#include "platform/current_process.h"

namespace tvn::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence at text[pos], advancing pos. A malformed sequence (overlong form,
// surrogate, beyond U+10FFFF, truncated) yields one replacement character for its first byte
// and the bytes that validly continued it.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    // The caller ensures pos < text.size(). The lead byte is consumed whatever it is, so a
    // decoding loop advances even on bad input.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    // The lead byte gives the sequence length, its payload bits and the least value that
    // needs that length (anything below is an overlong form).
    int length = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        minimum = 0x10000;
    } else {
        return kReplacement;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 1, 2 and 3. E2 82 AC
    // gives 0x2, then 0x82, then 0x20AC.
    char32_t code = lead & (0x3F >> length);
    for (int i = 0; i < length; ++i) {
        // The offending byte is not consumed and starts the next sequence: E2 41 gives U+FFFD,
        // then 'A'.
        if (pos >= text.size() || !IsContinuation(static_cast<unsigned char>(text[pos]))) {
            return kReplacement;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return kReplacement;
    }
    return code;
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        // 0x1F600 becomes 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200
        // give 0xDE00.
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view text) {
    std::u16string out;
    // No sequence gives more units than it has bytes, so this capacity is enough.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) AppendUtf16(out, DecodeUtf8(text, pos));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    return AnsiToUtf16(text);  // the code page is UTF-8 here
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const char16_t unit = text[pos];
        if (IsHighSurrogate(unit) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1])) {
            const char32_t code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[pos + 1]) - 0xDC00);
            AppendUtf8(out, code);
            ++pos;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            // A lone surrogate has no UTF-8 form. Only this unit is replaced; the next one is
            // examined on its own.
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

std::string ExpandEnvironmentText(std::string_view text) {
    std::string expanded;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        // Without a complete pair of signs the rest is copied unchanged after the loop.
        if (close == std::string_view::npos) break;
        expanded.append(text.substr(pos, open - pos));
        const std::string name(text.substr(open + 1, close - open - 1));
        // The empty name between two adjacent signs counts as unset: in %%A% the first sign is
        // copied, then %A% is tried.
        const auto value = name.empty() ? std::nullopt : GetEnvironment(name);
        if (value) {
            // The value is not scanned again, so references inside it stay unexpanded.
            expanded.append(*value);
            pos = close + 1;
        } else {
            // The closing sign may open the next reference.
            expanded.append(text.substr(open, close - open));
            pos = close;
        }
    }
    expanded.append(text.substr(pos));
    return expanded;
}

}  // namespace tvn::platform
