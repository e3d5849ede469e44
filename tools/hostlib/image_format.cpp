/*
 * Names the host's image format codes and decides how each can be stored as PNG. ChoosePngLayout
 * takes channels and sample order from the code, then derives the sample size from the bits per
 * pixel.
 */
#include "image_format.h"

#include <algorithm>

namespace tvnhost {

std::string FormatCodeName(int32_t format_code) {
    switch (format_code) {
        case kFormatMono:
            return "mono";
        case kFormatBayer:
            return "Bayer mosaic";
        case kFormatMonoPacked:
            return "packed mono";
        case 135:
            return "RGB 10-bit packing V1";
        case 136:
            return "RGB 10-bit packing V2";
        case kFormatBgr:
            return "BGR";
        case kFormatRgbPlanar:
            return "planar RGB";
        case kFormatRgb:
            return "RGB";
        case 700:
            return "YUV 4:2:2";
        case 800:
            return "YUV 4:1:1";
        case 900:
            return "YUV 4:4:4";
        default:
            return "unknown";
    }
}

std::optional<PngLayout> ChoosePngLayout(const ImageFormat& format) {
    using Source = PngLayout::Source;
    if (format.width <= 0 || format.height <= 0) return std::nullopt;
    int channels = 0;
    Source source = Source::kGrey;
    switch (format.format_code) {
        case kFormatMono:
        case kFormatBayer:
            channels = 1;
            break;  // a mosaic is stored as its grey samples
        case kFormatRgb:
            channels = 3, source = Source::kRgb;
            break;
        case kFormatBgr:
            channels = 3, source = Source::kBgr;
            break;
        case kFormatRgbPlanar:
            channels = 3, source = Source::kPlanarRgb;
            break;
        // Packed mono, the 10-bit RGB packings and the YUV codes end here, though FormatCodeName
        // knows them.
        default:
            return std::nullopt;
    }
    // Samples are stored in 8 or 16 bits; any other storage has no PNG form.
    const int sample_bits = format.bits_per_pixel / channels;
    // The remainder is tested because the division rounds down: 25 bits over 3 channels would pass
    // as 8. For BGR, 24 bits give 8 and 48 give 16.
    if (format.bits_per_pixel % channels != 0 || (sample_bits != 8 && sample_bits != 16)) {
        return std::nullopt;
    }
    // Keeps the depth between 1 and the sample size: 12 in a 16-bit sample stays 12, 0 becomes 1,
    // and 12 in an 8-bit sample becomes 8.
    const int significant = std::clamp<int>(format.bit_depth, 1, sample_bits);
    return PngLayout{source, channels, sample_bits, significant};
}

}  // namespace tvnhost
