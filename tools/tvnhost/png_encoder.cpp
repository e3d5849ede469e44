#include "png_encoder.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <string>

#include "host_error.h"

namespace tvnhost {
namespace {

struct PngOutput {
    std::vector<uint8_t>* bytes = nullptr;
    bool out_of_memory = false;
};

struct PngFailure {
    char message[256] = {};
};

void WriteToMemory(png_structp png, png_bytep data, size_t size) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    try {
        output->bytes->insert(output->bytes->end(), data, data + size);
    } catch (...) {
        output->out_of_memory = true;  // reported after libpng returns, never thrown through it
    }
}

void FlushNothing(png_structp /*png*/) {}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::strncpy(failure->message, message != nullptr ? message : "unknown error",
                 sizeof(failure->message) - 1);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Runs libpng over prepared rows. Only trivially destructible objects live in this frame, so the
// long jump libpng takes on an error skips no destructor.
bool RunEncoder(png_structp png, png_infop info, const ImageFormat& format, const PngLayout& layout,
                png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, 1);  // speed over size: frames arrive at the camera's rate
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    const int colour = layout.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(format.width),
                 static_cast<png_uint_32>(format.height), layout.sample_bits, colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (layout.significant_bits < layout.sample_bits) {
        png_color_8 significant{};
        const auto bits = static_cast<png_byte>(layout.significant_bits);
        significant.gray = significant.red = significant.green = significant.blue = bits;
        png_set_sBIT(png, info, &significant);
    }
    png_write_info(png, info);
    // 8-bit BGR rows are the image itself; libpng reorders each row as it writes it.
    if (layout.source == PngLayout::Source::kBgr && layout.sample_bits == 8) png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

class PngWriteStruct {
public:
    PngWriteStruct(PngFailure* failure)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning)) {
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    ~PngWriteStruct() { png_destroy_write_struct(&png_, &info_); }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_ = nullptr;
};

size_t PlaneBytes(const ImageFormat& format, const PngLayout& layout) {
    return static_cast<size_t>(format.width) * static_cast<size_t>(format.height) *
           static_cast<size_t>(layout.sample_bits / 8);
}

// Red, green and blue plane of a planar image; missing plane pointers follow one another.
std::array<const uint8_t*, 3> Planes(const ImageFormat& format, const PngLayout& layout,
                                     const ImagePlanes& image) {
    const size_t plane_bytes = PlaneBytes(format, layout);
    return {image.data, image.plane2 != nullptr ? image.plane2 : image.data + plane_bytes,
            image.plane3 != nullptr ? image.plane3 : image.data + 2 * plane_bytes};
}

uint16_t ReadLittle16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// Converts the image into PNG rows (big-endian 16-bit samples, RGB order, interleaved) in
// `converted`, or points the rows straight at the image when it has 8-bit samples that are
// not planar (8-bit BGR is reordered by libpng).
void PrepareRows(const ImageFormat& format, const PngLayout& layout, const ImagePlanes& image,
                 std::vector<uint8_t>& converted, std::vector<png_bytep>& rows) {
    using Source = PngLayout::Source;
    const size_t sample_bytes = static_cast<size_t>(layout.sample_bits) / 8;
    const size_t pixels = static_cast<size_t>(format.width) * static_cast<size_t>(format.height);
    const size_t samples = pixels * static_cast<size_t>(layout.channels);
    const size_t stride =
        static_cast<size_t>(format.width) * static_cast<size_t>(layout.channels) * sample_bytes;
    const size_t image_bytes = static_cast<size_t>(format.image_bytes);
    if (image.data == nullptr || image_bytes < samples * sample_bytes) {
        throw HostError(ExitCode::kFailure, "the image holds " + std::to_string(image_bytes) +
                                                " bytes, fewer than its format needs (" +
                                                std::to_string(samples * sample_bytes) + ")");
    }

    const auto planes = Planes(format, layout, image);
    if (layout.source == Source::kPlanarRgb && !ColourPlanesAreSeparate(format, layout, image)) {
        throw HostError(ExitCode::kFailure,
                        "the image's colour planes overlap or lie outside its data");
    }
    const bool as_is = sample_bytes == 1 && layout.source != Source::kPlanarRgb;
    const uint8_t* start = image.data;
    if (!as_is) {
        // Channel c of pixel p lies at base[c] + p * step.
        const auto channels = static_cast<size_t>(layout.channels);
        std::array<const uint8_t*, 3> base{};
        size_t step = channels * sample_bytes;
        for (size_t c = 0; c < channels; ++c) {
            switch (layout.source) {
                case Source::kPlanarRgb:
                    base[c] = planes[c];
                    break;
                case Source::kBgr:
                    base[c] = image.data + (channels - 1 - c) * sample_bytes;
                    break;
                case Source::kGrey:
                case Source::kRgb:
                    base[c] = image.data + c * sample_bytes;
                    break;
            }
        }
        if (layout.source == Source::kPlanarRgb) step = sample_bytes;
        converted.resize(samples * sample_bytes);
        uint8_t* to = converted.data();
        const int shift = layout.sample_bits - layout.significant_bits;
        for (size_t p = 0; p < pixels; ++p) {
            for (size_t c = 0; c < channels; ++c) {
                const uint8_t* from = base[c] + p * step;
                if (sample_bytes == 1) {
                    *to++ = *from;
                } else {
                    const auto value = static_cast<uint16_t>(ReadLittle16(from) << shift);
                    *to++ = static_cast<uint8_t>(value >> 8);
                    *to++ = static_cast<uint8_t>(value & 0xFF);
                }
            }
        }
        start = converted.data();
    }
    rows.resize(static_cast<size_t>(format.height));
    for (size_t row = 0; row < rows.size(); ++row) {
        // libpng's row type is not const, but it only reads rows while writing.
        rows[row] = const_cast<png_bytep>(start + row * stride);
    }
}

}  // namespace

bool ColourPlanesAreSeparate(const ImageFormat& format, const PngLayout& layout,
                             const ImagePlanes& image) {
    if (layout.source != PngLayout::Source::kPlanarRgb) return true;
    if (image.data == nullptr || format.image_bytes <= 0) return false;
    const size_t plane_bytes = PlaneBytes(format, layout);
    const auto start = reinterpret_cast<uintptr_t>(image.data);
    std::array<uintptr_t, 3> offsets{};
    const auto planes = Planes(format, layout, image);
    for (size_t i = 0; i < planes.size(); ++i) {
        const auto at = reinterpret_cast<uintptr_t>(planes[i]);
        if (at < start) return false;
        offsets[i] = at - start;
    }
    std::sort(offsets.begin(), offsets.end());
    for (size_t i = 0; i + 1 < offsets.size(); ++i) {
        if (offsets[i + 1] - offsets[i] < plane_bytes) return false;
    }
    return offsets.back() <= static_cast<size_t>(format.image_bytes) &&
           static_cast<size_t>(format.image_bytes) - offsets.back() >= plane_bytes;
}

std::vector<uint8_t> EncodePng(const ImageFormat& format, const PngLayout& layout,
                               const ImagePlanes& image) {
    std::vector<uint8_t> converted;
    std::vector<png_bytep> rows;
    PrepareRows(format, layout, image, converted, rows);

    PngFailure failure;
    PngWriteStruct writer(&failure);
    if (writer.png() == nullptr || writer.info() == nullptr) {
        throw HostError(ExitCode::kFailure, "cannot start the PNG encoder");
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(format.image_bytes) / 2 + 1024);
    PngOutput output{&bytes, false};
    png_set_write_fn(writer.png(), &output, WriteToMemory, FlushNothing);
    if (!RunEncoder(writer.png(), writer.info(), format, layout, rows.data())) {
        throw HostError(ExitCode::kFailure, std::string("cannot encode PNG: ") + failure.message);
    }
    if (output.out_of_memory)
        throw HostError(ExitCode::kFailure, "cannot encode PNG: out of memory");
    return bytes;
}

}  // namespace tvnhost
