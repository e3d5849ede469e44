#pragma once

#include <optional>
#include <string>

namespace tvngst {

// A GStreamer form of one of the camera's pixel formats: the media type, its format field and
// the bytes of one pixel as the grabber stores it.
struct GstPixelFormat {
    const char* media_type;  // "video/x-raw" or "video/x-bayer"
    const char* format;      // "GRAY8", "GRAY16_LE", "RGB", "BGR", "rggb", ...
    int bytes_per_pixel;
};

// The form of an image format choice by its name ("Mono 8", "Bayer RG 8", "RGB 8 Packed", ...);
// nullopt for the packed, planar and other formats that have no such form.
std::optional<GstPixelFormat> GstFormatOfChoice(const std::string& choice_name);

}  // namespace tvngst
