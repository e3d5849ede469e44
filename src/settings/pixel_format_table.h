#pragma once

#include <cstdint>

namespace tvn::settings {

// What the card derives from a GigE Vision pixel format value: the bits one pixel takes in the
// card's buffers, its significant bits and the host's image format code.
struct PixelFormatInfo {
    int32_t bits_per_pixel;
    int32_t bit_depth;
    int32_t host_format;
};

// The row of a known pixel format; 8, 8 and the unknown code 0 for any other value, also for
// one whose high 32 bits are not 0.
PixelFormatInfo LookUpPixelFormat(int64_t pixel_format);

// True for the three planar RGB formats, whose second and third planes the host finds at fixed
// distances from the data. Without a table look-up: the stream thread asks once per image.
bool IsPlanarRgb(uint32_t pixel_format);

}  // namespace tvn::settings
