#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tvn::camera {

// Feature category -> the features of it named by the user, in the order given.
using AddedFeatures = std::map<std::string, std::vector<std::string>>;

// Reads "category @ feature ;" pairs, blanks around either name trimmed, into the map. A piece
// without an at sign or with an empty name, and a last piece without its semicolon, are
// skipped; the well-formed pairs around them are kept. The text need not be zero-terminated.
void ParseAddedFeatures(std::string_view text, AddedFeatures& features);

}  // namespace tvn::camera
