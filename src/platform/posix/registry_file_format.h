#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/posix/registry_tree.h"

namespace tvn::platform::posix {

// A store file read into a tree. Lines that do not parse leave their entries out; the first
// of them is named for the damage report.
struct ParsedRegistry {
    RegistryTree tree;
    std::size_t damaged_lines = 0;
    std::size_t first_damaged_line = 0;  // 1-based; 0 when the file is intact
};

// Reads REGEDIT4 text (UTF-8): [HKEY_CURRENT_USER\...] and [HKEY_CLASSES_ROOT\...] sections
// with "name"= or @= values: dword:xxxxxxxx, "text", hex:aa,bb and hex(N):aa,bb, where
// hex(1) and hex(2) hold UTF-16LE text as regedit writes it.
ParsedRegistry ParseRegistryFile(std::string_view text);

// Writes the tree in the same format, every key as a section, subkeys after their parent.
std::string FormatRegistryFile(const RegistryTree& tree);

}  // namespace tvn::platform::posix
