/*
 * Decodes PNG bytes with libpng and asks for no transformation, so depth, colour type and sample
 * order stay as stored. ReadPngFile passes a file's bytes to DecodePng, which owns libpng's
 * structures and lets Decode fill the picture from a Source. An error inside libpng, also one
 * raised by the read callback, jumps back into Decode and ends as nullopt.
 */
#include "png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tvnhost::test {
namespace {

// The read position in borrowed bytes; `at` never passes their size, so the subtraction in
// ReadFromMemory cannot wrap.
struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep data, size_t size) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only with enough bytes left.
    if (source->bytes->size() - source->at < size) png_error(png, "truncated");
    std::memcpy(data, source->bytes->data() + source->at, size);
    source->at += size;
}

// Only trivially destructible objects live here: libpng's long jump skips no destructor.
bool Decode(png_structp png, png_infop info, Source* source, PngPicture* picture) {
    // Must come before the libpng calls below: their errors return to this point with a nonzero
    // value.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, source, ReadFromMemory);
    png_read_info(png, info);
    picture->width = png_get_image_width(png, info);
    picture->height = png_get_image_height(png, info);
    picture->bit_depth = png_get_bit_depth(png, info);
    picture->colour_type = png_get_color_type(png, info);
    png_color_8p significant = nullptr;
    if (png_get_sBIT(png, info, &significant) != 0 && significant != nullptr) {
        // Grey images keep their depth in a field of its own; for colour, red stands for all
        // channels.
        picture->significant_bits =
            picture->colour_type == PNG_COLOR_TYPE_GRAY ? significant->gray : significant->red;
    }
    const size_t stride = png_get_rowbytes(png, info);
    picture->rows.resize(stride * picture->height);
    for (uint32_t row = 0; row < picture->height; ++row) {
        png_read_row(png, picture->rows.data() + row * stride, nullptr);
    }
    // Reads on to the end of the file, so damage behind the last row also counts as a failure.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::optional<PngPicture> DecodePng(const std::vector<uint8_t>& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    Source source{&bytes, 0};
    PngPicture picture;
    const bool decoded = info != nullptr && Decode(png, info, &source, &picture);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) return std::nullopt;
    return picture;
}

// A file that cannot be opened yields no bytes, which DecodePng rejects as truncated.
std::optional<PngPicture> ReadPngFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    return DecodePng(bytes);
}

}  // namespace tvnhost::test
