/*
 * Turns the name a camera gives a pixel format into a GStreamer media type, format and pixel size
 * through a fixed table; a name outside the table gives nullopt.
 */
#include "pixel_formats.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace tvngst {

std::optional<GstPixelFormat> GstFormatOfChoice(const std::string& choice_name) {
    // Names compared without spaces and case: cameras write "Mono 8", "Mono8" or "MONO 8".
    static const std::map<std::string, GstPixelFormat> kForms = {
        {"mono8", {"video/x-raw", "GRAY8", 1}},      {"mono10", {"video/x-raw", "GRAY16_LE", 2}},
        {"mono12", {"video/x-raw", "GRAY16_LE", 2}}, {"mono16", {"video/x-raw", "GRAY16_LE", 2}},
        {"bayerrg8", {"video/x-bayer", "rggb", 1}},  {"bayergr8", {"video/x-bayer", "grbg", 1}},
        {"bayergb8", {"video/x-bayer", "gbrg", 1}},  {"bayerbg8", {"video/x-bayer", "bggr", 1}},
        {"rgb8", {"video/x-raw", "RGB", 3}},         {"rgb8packed", {"video/x-raw", "RGB", 3}},
        {"bgr8", {"video/x-raw", "BGR", 3}},         {"bgr8packed", {"video/x-raw", "BGR", 3}},
    };
    // "Bayer RG 8" becomes "bayerrg8". Other separators stay, so "Mono_8" finds nothing. The cast
    // to unsigned char matters because tolower is undefined for negative char values.
    std::string key;
    for (const char c : choice_name) {
        if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const auto found = kForms.find(key);
    if (found == kForms.end()) return std::nullopt;
    return found->second;
}

}  // namespace tvngst
