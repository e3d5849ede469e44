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

// True for the three planar RGB formats, whose red, green and blue planes follow one another.
// Without a table look-up: the stream thread asks once per image.
bool IsPlanarRgb(uint32_t pixel_format);

// The bytes of one colour plane of a planar RGB image: one component of every pixel.
uint64_t PlanarRgbPlaneBytes(uint32_t pixel_format, uint32_t width, uint32_t height);

}  // namespace tvn::settings
