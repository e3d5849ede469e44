/*
 * Converts between text and paths, by way of char8_t strings on Windows so that the bytes count as
 * UTF-8, and with the bytes unchanged elsewhere.
 */
#include "path_text.h"

namespace tvnhost {

#if defined(_WIN32)
std::filesystem::path PathFromText(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
#else
std::filesystem::path PathFromText(const std::string& text) {
    return text;
}

std::string PathText(const std::filesystem::path& path) {
    return path.string();
}
#endif

}  // namespace tvnhost
