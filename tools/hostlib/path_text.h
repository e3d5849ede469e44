#pragma once

#include <filesystem>
#include <string>

namespace tvnhost {

// Paths as tvnhost takes them from its command line and shows them in its messages: UTF-8 text
// on Windows, where a path made from narrow text would take each byte for a letter, and the
// system's own bytes on Linux.
std::filesystem::path PathFromText(const std::string& text);
std::string PathText(const std::filesystem::path& path);

}  // namespace tvnhost
