#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tvnhost {

// What the host learns about the images through ITavrinImageProp: their geometry, the storage
// bits per pixel, the significant bits and the host's format code.
struct ImageFormat {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x_offset = 0;
    int32_t y_offset = 0;
    int32_t bits_per_pixel = 0;
    int32_t bit_depth = 0;
    int32_t format_code = 0;
    int32_t image_bytes = 0;
};

// The host's format codes.
inline constexpr int32_t kFormatMono = 100;
inline constexpr int32_t kFormatBayer = 101;
inline constexpr int32_t kFormatMonoPacked = 134;
inline constexpr int32_t kFormatBgr = 200;
inline constexpr int32_t kFormatRgbPlanar = 300;
inline constexpr int32_t kFormatRgb = 400;

// A short name for a format code: "mono", "Bayer mosaic", ... or "unknown".
std::string FormatCodeName(int32_t format_code);

// How an image of this format is stored as PNG; nullopt when it has no PNG form and is written
// as raw bytes instead.
struct PngLayout {
    enum class Source { kGrey, kRgb, kBgr, kPlanarRgb };
    Source source = Source::kGrey;
    int channels = 1;          // 1 grey, 3 RGB
    int sample_bits = 8;       // 8 or 16
    int significant_bits = 8;  // the camera's bit depth, recorded in the PNG's sBIT chunk
};
std::optional<PngLayout> ChoosePngLayout(const ImageFormat& format);

}  // namespace tvnhost
