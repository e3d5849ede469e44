#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tvnhost {

// Rows of UTF-8 text printed in columns as wide as their widest cell, by the columns the text
// takes on a terminal (a wide East Asian letter two, a combining mark none).
class TextTable {
public:
    explicit TextTable(std::vector<std::string> heading);
    void Add(std::vector<std::string> row);
    void Print(std::ostream& out, const std::string& indent) const;

private:
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace tvnhost
