#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image_format.h"

namespace tvnhost {

// The image as the host receives it: the data and, for planar RGB, the second and third plane.
struct ImagePlanes {
    const uint8_t* data = nullptr;
    const uint8_t* plane2 = nullptr;
    const uint8_t* plane3 = nullptr;
};

// For planar RGB: whether the three colour planes (the data, then the second and third plane
// pointers) each hold a full plane of samples inside the image without overlapping one
// another. Always true for the other layouts.
bool ColourPlanesAreSeparate(const ImageFormat& format, const PngLayout& layout,
                             const ImagePlanes& image);

// The order a PNG encoder takes its samples in: the colour channels of a pixel red or blue
// first, 16-bit samples high byte first (as the file stores them) or low byte first.
enum class ChannelOrder { kRgb, kBgr };
struct PngSampleOrder {
    ChannelOrder channels = ChannelOrder::kRgb;
    bool little_endian = false;
};

// An image's rows, interleaved, in the encoder's sample order, and samples of fewer
// significant bits scaled to 16 bits by a left shift: `height` rows of `stride` bytes from
// `first`, which points into the image itself when it is stored that way already (8-bit grey,
// or 8-bit colour in the order asked for) and into `converted` otherwise.
struct PngRows {
    std::vector<uint8_t> converted;
    const uint8_t* first = nullptr;
    size_t stride = 0;
    size_t height = 0;

    const uint8_t* Row(size_t row) const { return first + row * stride; }
};

// Throws HostError when the image does not fit its format (too few bytes, colour planes that
// are not separate).
PngRows PreparePngRows(const ImageFormat& format, const PngLayout& layout, const ImagePlanes& image,
                       PngSampleOrder order);

}  // namespace tvnhost
