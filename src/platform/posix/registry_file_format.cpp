/*
 * Converts between REGEDIT4 text and a registry tree. Reading joins continued lines first, then
 * treats each logical line as a section, which selects the node to fill, or as a value stored in
 * the node last selected; a line that fails to parse is counted and reading goes on. Writing walks
 * both roots depth first and picks a notation for each value from its type and bytes. The tree
 * holds strings as zero-terminated UTF-8, while the hex notations of the two string types hold
 * UTF-16LE, so both directions convert there and must stay inverse to each other.
 */
#include "platform/posix/registry_file_format.h"

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace tvn::platform::posix {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";
constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT";
constexpr char kHexDigits[] = "0123456789abcdef";

std::optional<unsigned> HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

std::string_view TrimRight(std::string_view text) {
    // The carriage return counts as a blank here, so files with CRLF line ends read like those
    // with LF alone.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// Two texts are equal when neither sorts before the other, so roots and keywords fold case exactly
// as the tree's maps do for names.
bool EqualsNoCase(std::string_view left, std::string_view right) {
    return !CaseInsensitiveLess{}(left, right) && !CaseInsensitiveLess{}(right, left);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The character a backslash escape stands for: \\ and \" as regedit writes them, and \n and \r
// for the line breaks a name may hold, which a line of the file cannot.
std::optional<char> Unescape(char c) {
    switch (c) {
        case '\\':
        case '"':
            return c;
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        default:
            return std::nullopt;
    }
}

// A quoted text with backslash escapes at the start of `text`, which is advanced past it.
std::optional<std::string> ParseQuoted(std::string_view& text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string result;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Removing i + 1 characters takes the closing quote too: from `"a"=dword:1` the caller
            // is left with `=dword:1`.
            text.remove_prefix(i + 1);
            return result;
        }
        if (c != '\\') {
            result.push_back(c);
            continue;
        }
        // Advancing i past the escaped character keeps an escaped quote from ending the text. A
        // backslash with nothing after it fails like an unknown escape.
        const auto escaped = i + 1 < text.size() ? Unescape(text[++i]) : std::nullopt;
        if (!escaped) return std::nullopt;
        result.push_back(*escaped);
    }
    // The text ran out before a closing quote; `text` has not been advanced.
    return std::nullopt;
}

// Reads pairs of hex digits separated by commas: `0a, FF` gives the bytes 0x0A and 0xFF. Blanks
// may surround a comma but not split a pair. Empty text gives no bytes, and a comma after the last
// pair is accepted.
std::optional<std::string> ParseHexBytes(std::string_view text) {
    std::string bytes;
    text = TrimLeft(text);
    while (!text.empty()) {
        if (text.size() < 2) return std::nullopt;
        const auto high = HexDigit(text[0]);
        const auto low = HexDigit(text[1]);
        if (!high || !low) return std::nullopt;
        bytes.push_back(static_cast<char>((*high << 4) | *low));
        text = TrimLeft(text.substr(2));
        if (text.empty()) break;
        if (text.front() != ',') return std::nullopt;
        text = TrimLeft(text.substr(1));
    }
    return bytes;
}

std::optional<uint32_t> ParseHexNumber(std::string_view text, std::size_t max_digits) {
    // With at most eight digits, as both callers ask, the shifts below lose no bits of the 32-bit
    // value. Requiring one digit rejects `dword:` and `hex():`.
    if (text.empty() || text.size() > max_digits) return std::nullopt;
    uint32_t value = 0;
    for (const char c : text) {
        const auto digit = HexDigit(c);
        if (!digit) return std::nullopt;
        value = (value << 4) | *digit;
    }
    return value;
}

// UTF-16LE bytes to UTF-8; an odd last byte has no character and is dropped.
std::string WideBytesToUtf8(std::string_view bytes) {
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Going through unsigned char stops a byte of 0x80 or more from being sign-extended where
        // char is signed, which would overwrite the other half of the unit.
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return Utf16ToUtf8(wide);
}

// Writes the low byte of each unit first whatever the byte order of the host, so `A` becomes 41
// 00.
std::string Utf8ToWideBytes(std::string_view text) {
    std::string bytes;
    for (const char16_t unit : AnsiToUtf16(text)) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::optional<RegistryValue> ParseData(std::string_view text) {
    text = TrimRight(text);
    if (!text.empty() && text.front() == '"') {
        auto quoted = ParseQuoted(text);
        // Trailing blanks are gone by now, so anything left after the closing quote makes the
        // whole value invalid.
        if (!quoted || !text.empty()) return std::nullopt;
        // Quoted text in the file has no terminator, but the tree keeps one: `"abc"` is stored as
        // four bytes. FormatData takes it off again.
        return RegistryValue{kRegSz, *quoted + '\0'};
    }
    if (StartsWithNoCase(text, "dword:")) {
        const auto number = ParseHexNumber(text.substr(6), 8);
        if (!number) return std::nullopt;
        return RegistryValue{kRegDword, DwordData(*number)};
    }
    if (!StartsWithNoCase(text, "hex")) return std::nullopt;
    text.remove_prefix(3);
    // Plain `hex:` means binary. A number in parentheses replaces the type and is itself
    // hexadecimal, so `hex(10):` gives type 16.
    uint32_t type = kRegBinary;
    if (!text.empty() && text.front() == '(') {
        const auto close = text.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        const auto number = ParseHexNumber(text.substr(1, close - 1), 8);
        if (!number) return std::nullopt;
        type = *number;
        text.remove_prefix(close + 1);
    }
    if (text.empty() || text.front() != ':') return std::nullopt;
    auto bytes = ParseHexBytes(text.substr(1));
    if (!bytes) return std::nullopt;
    // Just these two types are converted to UTF-8; the bytes of other types are kept as the file
    // lists them.
    if (type == kRegSz || type == kRegExpandSz) *bytes = WideBytesToUtf8(*bytes);
    return RegistryValue{type, *bytes};
}

// A value line: ("name"|@)=data.
bool ParseValueLine(std::string_view line, RegistryNode& key) {
    // Stays empty for `@`: the default value is stored under the empty name, and FormatKey turns
    // that name back into `@`.
    std::string name;
    if (!line.empty() && line.front() == '@') {
        line.remove_prefix(1);
    } else {
        auto quoted = ParseQuoted(line);
        if (!quoted) return false;
        name = std::move(*quoted);
    }
    if (line.empty() || line.front() != '=') return false;
    auto value = ParseData(line.substr(1));
    if (!value) return false;
    // Reached after the whole line has parsed, so a damaged line leaves an earlier value of that
    // name in place. A repeated name takes the later data but keeps the spelling of its first
    // appearance.
    key.values[name] = std::move(*value);
    return true;
}

// A section line: [ROOT\path], or ["ROOT\\path"] for a path with a line break in a name;
// nullptr when it names no key of a known root.
RegistryNode* ParseSectionLine(std::string_view line, RegistryTree& tree) {
    if (line.size() < 2 || line.back() != ']') return nullptr;
    line = line.substr(1, line.size() - 2);
    std::string unquoted;
    if (line.starts_with('"')) {
        auto quoted = ParseQuoted(line);
        if (!quoted || !line.empty()) return nullptr;
        // `line` becomes a view into this string, which therefore has to live until SplitKeyPath
        // has copied the components.
        unquoted = std::move(*quoted);
        line = unquoted;
    }
    // Without a backslash the whole line is the root name and the path is empty, which makes
    // CreateKey return the root itself.
    const auto separator = line.find('\\');
    const std::string_view root_name = line.substr(0, separator);
    const std::string_view path =
        separator == std::string_view::npos ? std::string_view() : line.substr(separator + 1);
    RegistryNode* root = nullptr;
    if (EqualsNoCase(root_name, kCurrentUser)) {
        root = &tree.current_user;
    } else if (EqualsNoCase(root_name, kClassesRoot)) {
        root = &tree.classes_root;
    } else {
        return nullptr;
    }
    bool created = false;
    // A section that appears twice yields the same node, so its values merge. The pointer stays
    // valid while later sections add keys, since adding to a map does not move existing nodes.
    return &CreateKey(*root, SplitKeyPath(path), created);
}

// The inverse of ParseQuoted: a name `a\b` is written as `"a\\b"`. A new escape has to be added
// here and in Unescape together.
std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\n') {
            quoted.append("\\n");
        } else if (c == '\r') {
            quoted.append("\\r");
        } else {
            if (c == '\\' || c == '"') quoted.push_back('\\');
            quoted.push_back(c);
        }
    }
    return quoted + '"';
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string HexBytes(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Unsigned, so that the shift below gives an index from 0 to 15 even for bytes of 0x80 and
        // above.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (i > 0) text.push_back(',');
        text.push_back(kHexDigits[byte >> 4]);
        text.push_back(kHexDigits[byte & 0x0F]);
    }
    return text;
}

// True for a REG_SZ that a quoted text represents exactly: one terminating zero, no line break.
bool IsPlainText(std::string_view data) {
    // The length given to the searched set is needed because its first character is a zero, at
    // which a plain literal would end.
    return !data.empty() && data.back() == '\0' &&
           data.substr(0, data.size() - 1).find_first_of(std::string_view("\0\r\n", 3)) ==
               std::string_view::npos;
}

std::string FormatData(const RegistryValue& value) {
    // A REG_DWORD whose data is not four bytes long gives no number here and ends up as `hex(4):`,
    // which keeps its bytes.
    if (const auto number = DwordNumber(value)) {
        std::string text = "dword:";
        // Starting at the top four bits gives eight digits with leading zeros: 10 becomes
        // `0000000a`.
        for (int shift = 28; shift >= 0; shift -= 4)
            text.push_back(kHexDigits[(*number >> shift) & 0xF]);
        return text;
    }
    if (value.type == kRegSz && IsPlainText(value.data))
        return Quote(std::string_view(value.data).substr(0, value.data.size() - 1));
    if (value.type == kRegBinary) return "hex:" + HexBytes(value.data);
    const bool text = value.type == kRegSz || value.type == kRegExpandSz;
    std::string type;
    // Digits come out lowest first and are put in front, so 16 becomes `10`. The test for an empty
    // string gives type 0 its single `0`.
    for (uint32_t rest = value.type; rest != 0 || type.empty(); rest >>= 4) {
        type.insert(type.begin(), kHexDigits[rest & 0xF]);
    }
    return "hex(" + type + "):" + HexBytes(text ? Utf8ToWideBytes(value.data) : value.data);
}

// Writes a key and its subkeys; a root key gets a section only when it holds values itself.
void FormatKey(const RegistryNode& node, const std::string& name, bool is_root, std::string& out) {
    // A key without values still needs its section, or it would vanish on the next read; the roots
    // exist in a tree from the start.
    if (!is_root || !node.values.empty()) {
        // A line break in any part of the path would cut the section line in two, so the whole
        // path is quoted, which also doubles its backslashes.
        out.append("[").append(HasLineBreak(name) ? Quote(name) : name).append("]\n");
        for (const auto& [value_name, value] : node.values) {
            out.append(value_name.empty() ? std::string("@") : Quote(value_name))
                .append("=")
                .append(FormatData(value))
                .append("\n");
        }
        out.append("\n");
    }
    // Subkeys follow the values, because a value line belongs to the nearest section above it.
    for (const auto& [child_name, child] : node.subkeys) {
        FormatKey(*child, std::string(name).append("\\").append(child_name), false, out);
    }
}

}  // namespace

ParsedRegistry ParseRegistryFile(std::string_view text) {
    ParsedRegistry parsed;
    const auto damage = [&parsed](std::size_t line_number) {
        // The count before the increment is zero just once, so the first damaged line is the one
        // remembered.
        if (parsed.damaged_lines++ == 0) parsed.first_damaged_line = line_number;
    };
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
    RegistryNode* section = nullptr;
    bool section_damaged = false;
    bool header_seen = false;
    std::size_t line_number = 0;
    while (!text.empty()) {
        // A line, with the continuation lines of a long hex value ("...,\" then "  aa,...").
        const std::size_t first_line = ++line_number;
        std::string line;
        for (;;) {
            const auto end = text.find('\n');
            std::string_view piece = TrimRight(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            line.append(line.empty() ? piece : TrimLeft(piece));
            const bool continued =
                line.ends_with('\\') && line.find("=hex") != std::string::npos && !text.empty();
            // Requiring `=hex` keeps other lines that end in a backslash from swallowing the next
            // one. At the end of the file the backslash stays, so a hex value cut off there fails
            // to parse and counts as damage.
            if (!continued) break;
            line.pop_back();
            ++line_number;
        }
        const std::string_view content = TrimLeft(line);
        if (content.empty() || content.front() == ';') continue;
        if (!header_seen) {
            // Set by the first line with content, whatever it says: a missing header is counted as
            // damage once, and that line is then still read as an entry.
            header_seen = true;
            if (content == kHeader) continue;
            damage(first_line);
        }
        if (content.front() == '[') {
            // A damaged section leaves nullptr here, so the values after it do not land in the
            // section before.
            section = ParseSectionLine(content, parsed.tree);
            section_damaged = section == nullptr;
            if (section_damaged) damage(first_line);
        } else if (section == nullptr) {
            // The values of a damaged section count as missing with it; a value before any
            // section is damage of its own.
            if (!section_damaged) damage(first_line);
        } else if (!ParseValueLine(content, *section)) {
            damage(first_line);
        }
    }
    return parsed;
}

// An empty tree gives the header and a blank line, which reads back as an empty tree without
// damage.
std::string FormatRegistryFile(const RegistryTree& tree) {
    std::string out = std::string(kHeader) + "\n\n";
    FormatKey(tree.current_user, std::string(kCurrentUser), true, out);
    FormatKey(tree.classes_root, std::string(kClassesRoot), true, out);
    return out;
}

}  // namespace tvn::platform::posix
