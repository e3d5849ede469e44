/*
 * Splits a user's feature text into pairs at semicolons and at signs, and appends each complete
 * pair to a map under its category.
 */
#include "camera/added_features.h"

namespace tvn::camera {
namespace {

// Only the space character is trimmed; a text of blanks alone gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

}  // namespace

void ParseAddedFeatures(std::string_view text, AddedFeatures& features) {
    size_t position = 0;
    while (position < text.size()) {
        const size_t semicolon = text.find(';', position);
        if (semicolon == std::string_view::npos) return;
        const std::string_view pair = text.substr(position, semicolon - position);
        // Moves on before the checks below, so that a skipped piece is not read again.
        position = semicolon + 1;
        const size_t at = pair.find('@');
        if (at == std::string_view::npos) continue;
        const std::string_view category = TrimBlanks(pair.substr(0, at));
        const std::string_view feature = TrimBlanks(pair.substr(at + 1));
        if (category.empty() || feature.empty()) continue;
        features[std::string(category)].emplace_back(feature);
    }
}

}  // namespace tvn::camera
