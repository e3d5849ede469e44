#pragma once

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

// Encodes one image as a PNG file's bytes. 16-bit samples are read little-endian; samples of
// fewer significant bits are scaled to 16 bits by a left shift and the sBIT chunk records the
// original depth, so the camera's value is the stored value shifted right by 16 - depth. BGR
// becomes RGB; planar RGB is interleaved. Throws HostError when the image does not fit its
// format (too few bytes, colour planes that are not separate) or libpng fails.
std::vector<uint8_t> EncodePng(const ImageFormat& format, const PngLayout& layout,
                               const ImagePlanes& image);

}  // namespace tvnhost
