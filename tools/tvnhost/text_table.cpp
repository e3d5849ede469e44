/*
 * Collects rows, heading first, and holds them until Print, because a column's width is known only
 * once every row has been measured.
 */
#include "text_table.h"

#include <algorithm>

namespace tvnhost {

TextTable::TextTable(std::vector<std::string> heading) {
    rows_.push_back(std::move(heading));
}

void TextTable::Add(std::vector<std::string> row) {
    rows_.push_back(std::move(row));
}

void TextTable::Print(std::ostream& out, const std::string& indent) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows_) {
        std::string line = indent;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // In a column 5 bytes wide, a 2-byte cell gets 5 spaces; a row's last cell gets none.
            if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        out << line << '\n';
    }
}

}  // namespace tvnhost
