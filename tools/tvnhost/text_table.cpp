/*
 * Collects rows of text and prints them with their columns lined up. Printing takes two passes
 * over the rows, since the last row may hold the cell that decides how far the first is padded.
 * Both passes measure cells the same way: the UTF-8 text becomes UTF-16, surrogate pairs are
 * joined into code points, and two range tables decide whether each takes no, one or two columns.
 */
#include "text_table.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/text.h"

namespace tvnhost {
namespace {

// The code points that take no column (combining marks) and those that take two (the wide
// letters of East Asian scripts, full-width forms, pictographs).
constexpr std::array<std::pair<char32_t, char32_t>, 5> kZeroWidth{
    {{0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F}}};
// Both ends of a range belong to it. A code point found in neither table counts as one column.
constexpr std::array<std::pair<char32_t, char32_t>, 13> kDoubleWidth{{{0x1100, 0x115F},
                                                                      {0x2E80, 0x303E},
                                                                      {0x3041, 0x33FF},
                                                                      {0x3400, 0x4DBF},
                                                                      {0x4E00, 0x9FFF},
                                                                      {0xA000, 0xA4CF},
                                                                      {0xAC00, 0xD7A3},
                                                                      {0xF900, 0xFAFF},
                                                                      {0xFE30, 0xFE4F},
                                                                      {0xFF00, 0xFF60},
                                                                      {0xFFE0, 0xFFE6},
                                                                      {0x1F300, 0x1FAFF},
                                                                      {0x20000, 0x3FFFD}}};

template <std::size_t size>
bool InRanges(const std::array<std::pair<char32_t, char32_t>, size>& ranges, char32_t code) {
    return std::any_of(ranges.begin(), ranges.end(), [code](const auto& range) {
        return code >= range.first && code <= range.second;
    });
}

// The columns a UTF-8 text takes on a terminal (a byte that starts no valid sequence is shown
// as one replacement sign).
std::size_t DisplayWidth(const std::string& text) {
    const std::u16string units = tvn::platform::Utf8ToUtf16(text);
    std::size_t width = 0;
    for (std::size_t at = 0; at < units.size(); ++at) {
        char32_t code = units[at];
        if (code >= 0xD800 && code < 0xDC00 && at + 1 < units.size()) {  // a surrogate pair
            // For example 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which the
            // table counts as two columns. The increment of the index consumes the second unit, so
            // that it isn't counted again.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++at] - 0xDC00);
        }
        width += InRanges(kZeroWidth, code) ? 0 : InRanges(kDoubleWidth, code) ? 2 : 1;
    }
    return width;
}

}  // namespace

// The heading is stored as an ordinary first row, so it widens columns and is padded like the
// rest.
TextTable::TextTable(std::vector<std::string> heading) {
    rows_.push_back(std::move(heading));
}

void TextTable::Add(std::vector<std::string> row) {
    rows_.push_back(std::move(row));
}

void TextTable::Print(std::ostream& out, const std::string& indent) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        // Rows may differ in length: the list of widths grows to the longest row and never
        // shrinks, so the second pass can index it with any row's cells.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        }
    }
    for (const auto& row : rows_) {
        std::string line = indent;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The last cell of a row gets no padding, which avoids trailing spaces. The unsigned
            // subtraction can't wrap, as the width is the maximum over the same cells. In a column
            // 6 wide, a cell of 4 is followed by 2 + 2 = 4 spaces.
            if (i + 1 < row.size()) line += std::string(widths[i] - DisplayWidth(row[i]) + 2, ' ');
        }
        out << line << '\n';
    }
}

}  // namespace tvnhost
