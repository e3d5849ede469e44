#pragma once

#include <cstdint>
#include <vector>

#include "image_format.h"
#include "png_rows.h"

namespace tvnhost {

// Encodes one image as a PNG file's bytes, with libpng, or on Windows with the system's own
// encoder (the Windows Imaging Component). 16-bit samples are read little-endian; samples of
// fewer significant bits are scaled to 16 bits by a left shift, so the camera's value is the
// stored value shifted right by 16 - depth; libpng also records the original depth in an sBIT
// chunk. BGR becomes RGB; planar RGB is interleaved. Throws HostError when the image does not
// fit its format (too few bytes, colour planes that are not separate) or the encoder fails.
//
// `level` is the zlib compression level, 0 (none) to 9 (smallest); the Windows encoder has none
// and ignores it.
// The default is 0, stored: of the levels only it saves as fast as a 1 Gbit/s camera sends on
// one processor (bench/README.md); level 1 halves the files at about a third of the rate.
inline constexpr int kDefaultPngLevel = 0;
std::vector<uint8_t> EncodePng(const ImageFormat& format, const PngLayout& layout,
                               const ImagePlanes& image, int level = kDefaultPngLevel);

}  // namespace tvnhost
