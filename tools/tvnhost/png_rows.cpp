/*
 * Checks an image against its format and hands a PNG encoder interleaved rows in the sample order
 * it asks for. PreparePngRows tests the size first, then the planes of planar RGB, and only then
 * reads samples. It either points at the caller's bytes or fills a buffer of its own, so the
 * caller's image has to outlive the result. A copied PngRows would still point into the buffer of
 * the one it was copied from, whereas a move keeps the pointer valid.
 */
#include "png_rows.h"

#include <algorithm>
#include <array>
#include <string>

#include "host_error.h"

namespace tvnhost {
namespace {

// Each factor is widened to size_t before the product is taken, so it isn't computed in a narrower
// type. A plane of 640 x 480 samples of 16 bits takes 640 * 480 * 2 = 614400 bytes.
size_t PlaneBytes(const ImageFormat& format, const PngLayout& layout) {
    return static_cast<size_t>(format.width) * static_cast<size_t>(format.height) *
           static_cast<size_t>(layout.sample_bits / 8);
}

// Red, green and blue plane of a planar image; missing plane pointers follow one another.
std::array<const uint8_t*, 3> Planes(const ImageFormat& format, const PngLayout& layout,
                                     const ImagePlanes& image) {
    // With 8-bit samples and a 4 x 2 image, missing pointers put the planes at offsets 0, 8 and
    // 16. Each pointer is replaced on its own, so one may be given and the other derived.
    const size_t plane_bytes = PlaneBytes(format, layout);
    return {image.data, image.plane2 != nullptr ? image.plane2 : image.data + plane_bytes,
            image.plane3 != nullptr ? image.plane3 : image.data + 2 * plane_bytes};
}

// Built from single bytes, so the address needs no alignment and the host's byte order doesn't
// matter: 0x02, 0x01 gives 0x0102.
uint16_t ReadLittle16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

}  // namespace

bool ColourPlanesAreSeparate(const ImageFormat& format, const PngLayout& layout,
                             const ImagePlanes& image) {
    if (layout.source != PngLayout::Source::kPlanarRgb) return true;
    // A size of zero or less has to stop here, because the casts to size_t below would turn a
    // negative one into a huge length.
    if (image.data == nullptr || format.image_bytes <= 0) return false;
    const size_t plane_bytes = PlaneBytes(format, layout);
    // The planes are compared as integer addresses, since ordering pointers that may belong to
    // different buffers is not reliable in C++.
    const auto start = reinterpret_cast<uintptr_t>(image.data);
    std::array<uintptr_t, 3> offsets{};
    const auto planes = Planes(format, layout, image);
    for (size_t i = 0; i < planes.size(); ++i) {
        const auto at = reinterpret_cast<uintptr_t>(planes[i]);
        // A plane before the data is refused before the subtraction, which would wrap around.
        if (at < start) return false;
        offsets[i] = at - start;
    }
    // The planes may lie in any order in memory. Once sorted, comparing neighbours is enough to
    // rule out every overlap.
    std::sort(offsets.begin(), offsets.end());
    for (size_t i = 0; i + 1 < offsets.size(); ++i) {
        if (offsets[i + 1] - offsets[i] < plane_bytes) return false;
    }
    // The first test keeps the subtraction in the second from wrapping. With planes of 8 bytes at
    // 0, 8 and 16, an image of 24 bytes leaves 8 for the last and passes; 23 leaves 7 and fails.
    return offsets.back() <= static_cast<size_t>(format.image_bytes) &&
           static_cast<size_t>(format.image_bytes) - offsets.back() >= plane_bytes;
}

PngRows PreparePngRows(const ImageFormat& format, const PngLayout& layout, const ImagePlanes& image,
                       PngSampleOrder order) {
    using Source = PngLayout::Source;
    const size_t sample_bytes = static_cast<size_t>(layout.sample_bits) / 8;
    const size_t pixels = static_cast<size_t>(format.width) * static_cast<size_t>(format.height);
    const size_t samples = pixels * static_cast<size_t>(layout.channels);
    const size_t image_bytes = static_cast<size_t>(format.image_bytes);
    if (image.data == nullptr || image_bytes < samples * sample_bytes) {
        throw HostError(ExitCode::kFailure, "the image holds " + std::to_string(image_bytes) +
                                                " bytes, fewer than its format needs (" +
                                                std::to_string(samples * sample_bytes) + ")");
    }
    if (layout.source == Source::kPlanarRgb && !ColourPlanesAreSeparate(format, layout, image)) {
        throw HostError(ExitCode::kFailure,
                        "the image's colour planes overlap or lie outside its data");
    }

    PngRows rows;
    rows.stride =
        static_cast<size_t>(format.width) * static_cast<size_t>(layout.channels) * sample_bytes;
    rows.height = static_cast<size_t>(format.height);
    const bool bgr = order.channels == ChannelOrder::kBgr;
    // 16-bit samples are converted even when the channel order matches, because they may need the
    // shift or a byte swap.
    const bool as_is = sample_bytes == 1 && layout.source != Source::kPlanarRgb &&
                       (layout.channels == 1 || (layout.source == Source::kBgr) == bgr);
    if (as_is) {
        rows.first = image.data;
        return rows;
    }

    // Channel c (in the encoder's order) of pixel p lies at base[c] + p * step.
    const auto channels = static_cast<size_t>(layout.channels);
    const auto planes = Planes(format, layout, image);
    std::array<const uint8_t*, 3> base{};
    size_t step = channels * sample_bytes;
    // Example with 8-bit samples: for a BGR image and an encoder wanting red first, c = 0 gives
    // red_first = 0 and a base of data + 2, where red lies. If the encoder wants blue first, c = 0
    // gives red_first = 2, which for a planar image is the third plane.
    for (size_t c = 0; c < channels; ++c) {
        // The source channel: red first in the image unless it is BGR.
        const size_t red_first = channels == 1 || !bgr ? c : channels - 1 - c;
        switch (layout.source) {
            case Source::kPlanarRgb:
                base[c] = planes[red_first];
                break;
            case Source::kBgr:
                base[c] = image.data + (channels - 1 - red_first) * sample_bytes;
                break;
            case Source::kGrey:
            case Source::kRgb:
                base[c] = image.data + red_first * sample_bytes;
                break;
        }
    }
    // In a plane the next pixel's sample follows directly, while interleaved data has the other
    // channels in between.
    if (layout.source == Source::kPlanarRgb) step = sample_bytes;
    rows.converted.resize(samples * sample_bytes);
    uint8_t* to = rows.converted.data();
    // 12 significant bits in 16 give a shift of 4, so 0x0ABC becomes 0xABC0. The loop applies it
    // to 16-bit samples alone.
    const int shift = layout.sample_bits - layout.significant_bits;
    for (size_t p = 0; p < pixels; ++p) {
        for (size_t c = 0; c < channels; ++c) {
            const uint8_t* from = base[c] + p * step;
            if (sample_bytes == 1) {
                *to++ = *from;
            } else {
                const auto value = static_cast<uint16_t>(ReadLittle16(from) << shift);
                const auto high = static_cast<uint8_t>(value >> 8);
                const auto low = static_cast<uint8_t>(value & 0xFF);
                *to++ = order.little_endian ? low : high;
                *to++ = order.little_endian ? high : low;
            }
        }
    }
    // Taken after the buffer has its final size, since a later resize could move it.
    rows.first = rows.converted.data();
    return rows;
}

}  // namespace tvnhost
