/*
 * Encodes one image as a PNG file in memory through libpng. EncodePng prepares the rows, creates
 * libpng's two structures and passes them to RunEncoder, the frame that libpng's long jump returns
 * to. Compressed bytes come back through WriteToMemory, which appends them to the result vector,
 * and error text through OnPngError. libpng holds plain pointers to the PngOutput and PngFailure
 * records in EncodePng's frame, so both must stay alive for as long as the encoder runs.
 */
#include "png_encoder.h"

#include <png.h>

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
        // The flag is never cleared. A later, smaller piece may still fit and be appended after
        // the lost one, so once this is set the bytes have a gap and EncodePng must discard them.
        output->out_of_memory = true;  // reported after libpng returns, never thrown through it
    }
}

void FlushNothing(png_structp /*png*/) {}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // Copies at most 255 characters; the array starts zeroed, so its last byte stays the
    // terminator even for a longer message.
    std::strncpy(failure->message, message != nullptr ? message : "unknown error",
                 sizeof(failure->message) - 1);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Runs libpng over prepared rows. Only trivially destructible objects live in this frame, so the
// long jump libpng takes on an error skips no destructor.
bool RunEncoder(png_structp png, png_infop info, const ImageFormat& format, const PngLayout& layout,
                PngSampleOrder order, png_bytepp rows, int level) {
    // Must come before the libpng calls below, since an error in one of them jumps back here. The
    // direct call returns 0 and goes on; the jump returns 1, which becomes false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    const int colour = layout.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(format.width),
                 static_cast<png_uint_32>(format.height), layout.sample_bits, colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // A 12-bit camera's samples are stored in 16 bits, so 12 is recorded here. This has to precede
    // png_write_info, which writes the chunk.
    if (layout.significant_bits < layout.sample_bits) {
        png_color_8 significant{};
        const auto bits = static_cast<png_byte>(layout.significant_bits);
        significant.gray = significant.red = significant.green = significant.blue = bits;
        png_set_sBIT(png, info, &significant);
    }
    png_write_info(png, info);
    if (order.channels == ChannelOrder::kBgr) png_set_bgr(png);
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

}  // namespace

std::vector<uint8_t> EncodePng(const ImageFormat& format, const PngLayout& layout,
                               const ImagePlanes& image, int level) {
    // libpng takes 16-bit samples as the file stores them and reorders BGR rows itself.
    const PngSampleOrder order{
        layout.source == PngLayout::Source::kBgr ? ChannelOrder::kBgr : ChannelOrder::kRgb, false};
    // Must outlive `rows`, whose pointers lead into its converted buffer or straight into the
    // caller's image.
    const PngRows prepared = PreparePngRows(format, layout, image, order);
    std::vector<png_bytep> rows(prepared.height);
    for (size_t row = 0; row < rows.size(); ++row) {
        // libpng's row type is not const, but it only reads rows while writing.
        rows[row] = const_cast<png_bytep>(prepared.Row(row));
    }

    PngFailure failure;
    PngWriteStruct writer(&failure);
    if (writer.png() == nullptr || writer.info() == nullptr) {
        throw HostError(ExitCode::kFailure, "cannot start the PNG encoder");
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(format.image_bytes) / 2 + 1024);
    PngOutput output{&bytes, false};
    png_set_write_fn(writer.png(), &output, WriteToMemory, FlushNothing);
    if (!RunEncoder(writer.png(), writer.info(), format, layout, order, rows.data(), level)) {
        throw HostError(ExitCode::kFailure, std::string("cannot encode PNG: ") + failure.message);
    }
    // A failed append returns to libpng normally, so RunEncoder can report success for incomplete
    // bytes; only this test catches that.
    if (output.out_of_memory)
        throw HostError(ExitCode::kFailure, "cannot encode PNG: out of memory");
    return bytes;
}

}  // namespace tvnhost
