// How each image format the host can be given becomes a PNG (or stays raw).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_error.h"
#include "image_format.h"
#include "png_encoder.h"
#include "png_reader.h"

namespace tvnhost::test {
namespace {

// One image as the camera delivers it and the PNG expected from it. The test fixes the size at two
// pixels by one, so `image` holds bits_per_pixel / 4 bytes: 24 bits give 6 bytes.
struct EncodingCase {
    std::string name;
    int32_t format_code;
    // Storage of a whole pixel, all channels and unused bits included: Bgr12 has 48 bits, three
    // 16-bit samples with 12 used bits each.
    int32_t bits_per_pixel;
    int32_t bit_depth;
    std::vector<uint8_t> image;  // two pixels side by side, as the camera stores them
    bool planar;                 // the image's three planes are set (one pixel row each)
    int png_depth;
    int png_colour;             // PNG_COLOR_TYPE_GRAY 0, PNG_COLOR_TYPE_RGB 2
    int significant_bits;       // 0: no sBIT chunk
    std::vector<uint8_t> rows;  // what the PNG holds
};

// GoogleTest prints a failing parameter through this operator, so the report shows the case's name
// instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const EncodingCase& c) {
    return out << c.name;
}

class PngEncoding : public testing::TestWithParam<EncodingCase> {};

// Encodes the image and decodes it again, then compares with bytes written out in the table. A
// mere comparison with the input would not do, since shifting and reordering change the bytes on
// purpose.
TEST_P(PngEncoding, StoresTheSamplesLosslessly) {
    const EncodingCase& c = GetParam();
    ImageFormat format;
    format.width = 2;
    format.height = 1;
    format.format_code = c.format_code;
    format.bits_per_pixel = c.bits_per_pixel;
    format.bit_depth = c.bit_depth;
    format.image_bytes = static_cast<int32_t>(c.image.size());
    const auto layout = ChoosePngLayout(format);
    // Stops here on an empty layout, because it is dereferenced below.
    ASSERT_TRUE(layout.has_value());
    // Null second and third planes mean that the whole image lies behind the first pointer.
    ImagePlanes planes{c.image.data(), nullptr, nullptr};
    if (c.planar) {
        // The planes follow each other in equal thirds: 6 bytes give planes at offsets 0, 2 and 4.
        const size_t plane = c.image.size() / 3;
        planes.plane2 = c.image.data() + plane;
        planes.plane3 = c.image.data() + 2 * plane;
    }
    const auto picture = DecodePng(EncodePng(format, *layout, planes));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 2u);
    EXPECT_EQ(picture->height, 1u);
    EXPECT_EQ(picture->bit_depth, c.png_depth);
    EXPECT_EQ(picture->colour_type, c.png_colour);
    EXPECT_EQ(picture->significant_bits, c.significant_bits);
    EXPECT_EQ(picture->rows, c.rows);
}

// Samples deeper than 8 bits are moved to the top of 16 bits. Mono10 turns 0x0001 into 0x0040 and
// 0x03FF into 0xFFC0, a shift by 6, and the sBIT chunk keeps the true depth of 10. Mono16 fills
// its samples, so only the bytes swap and no sBIT is expected. Bgr12 also reverses the channels:
// blue 1, green 2, red 3 become 0x0030, 0x0020, 0x0010. Bayer images are stored as plain grey,
// without colour reconstruction.
INSTANTIATE_TEST_SUITE_P(
    Formats, PngEncoding,
    testing::Values(
        EncodingCase{"Mono8", 100, 8, 8, {0x12, 0xF0}, false, 8, 0, 0, {0x12, 0xF0}},
        EncodingCase{"Bayer8", 101, 8, 8, {0x01, 0x02}, false, 8, 0, 0, {0x01, 0x02}},
        // 12 significant bits, little-endian in the camera, shifted to 16 bits big-endian.
        EncodingCase{"Mono12",
                     100,
                     16,
                     12,
                     {0xBC, 0x0A, 0xFF, 0x0F},
                     false,
                     16,
                     0,
                     12,
                     {0xAB, 0xC0, 0xFF, 0xF0}},
        EncodingCase{"Mono10",
                     100,
                     16,
                     10,
                     {0x01, 0x00, 0xFF, 0x03},
                     false,
                     16,
                     0,
                     10,
                     {0x00, 0x40, 0xFF, 0xC0}},
        EncodingCase{"Mono16",
                     100,
                     16,
                     16,
                     {0xEF, 0xBE, 0x01, 0x00},
                     false,
                     16,
                     0,
                     0,
                     {0xBE, 0xEF, 0x00, 0x01}},
        EncodingCase{"Bayer12",
                     101,
                     16,
                     12,
                     {0x00, 0x08, 0x01, 0x00},
                     false,
                     16,
                     0,
                     12,
                     {0x80, 0x00, 0x00, 0x10}},
        EncodingCase{"Rgb8", 400, 24, 8, {1, 2, 3, 4, 5, 6}, false, 8, 2, 0, {1, 2, 3, 4, 5, 6}},
        EncodingCase{"Bgr8", 200, 24, 8, {1, 2, 3, 4, 5, 6}, false, 8, 2, 0, {3, 2, 1, 6, 5, 4}},
        EncodingCase{"Bgr12",
                     200,
                     48,
                     12,
                     {1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0xFF, 0x0F},
                     false,
                     16,
                     2,
                     12,
                     {0x00, 0x30, 0x00, 0x20, 0x00, 0x10, 0xFF, 0xF0, 0, 0, 0, 0}},
        // Red plane, green plane, blue plane: interleaved into RGB pixels.
        EncodingCase{
            "RgbPlanar8", 300, 24, 8, {1, 2, 3, 4, 5, 6}, true, 8, 2, 0, {1, 3, 5, 2, 4, 6}}),
    [](const testing::TestParamInfo<EncodingCase>& param) { return param.param.name; });

TEST(PngLayout, FormatsWithoutAPngFormStayRaw) {
    struct Format {
        int32_t code, bits_per_pixel, bit_depth;
    };
    // The last two entries use codes that do have a PNG form at other pixel sizes: 100 with 12
    // bits per pixel and 400 with 32. The code alone therefore does not decide; the storage size
    // must fit as well.
    for (const Format f :
         {Format{134, 12, 10}, Format{135, 32, 10}, Format{700, 16, 16}, Format{800, 16, 16},
          Format{900, 24, 8}, Format{0, 8, 8}, Format{100, 12, 12}, Format{400, 32, 8}}) {
        ImageFormat format;
        format.width = 4;
        format.height = 2;
        format.format_code = f.code;
        format.bits_per_pixel = f.bits_per_pixel;
        format.bit_depth = f.bit_depth;
        EXPECT_FALSE(ChoosePngLayout(format).has_value()) << "format " << f.code;
    }
}

// Colour planes of a planar image must each hold a full plane inside the image, apart from one
// another; others cannot be told apart and are refused rather than read.
TEST(PngEncoding, TellsSeparateColourPlanesFromOthers) {
    ImageFormat format;
    format.width = 2;
    format.height = 1;
    format.format_code = 300;
    format.bits_per_pixel = 24;
    format.bit_depth = 8;
    // Two pixels of three 8-bit samples: each plane takes 2 bytes, and together they fill the 6
    // exactly.
    format.image_bytes = 6;
    const auto layout = *ChoosePngLayout(format);
    // Twice the size of the image, so that `data + 6` still points into the vector. It is outside
    // only by image_bytes, which is the limit under test.
    std::vector<uint8_t> image(12, 0);
    const uint8_t* data = image.data();
    EXPECT_TRUE(ColourPlanesAreSeparate(format, layout, {data, data + 2, data + 4}));
    // Without second and third pointers there is nothing to tell apart, and the layout is
    // accepted.
    EXPECT_TRUE(ColourPlanesAreSeparate(format, layout, {data, nullptr, nullptr}));
    // The planes may lie in any order in memory, as long as they do not touch each other's bytes.
    EXPECT_TRUE(ColourPlanesAreSeparate(format, layout, {data, data + 4, data + 2}));
    // The first plane covers bytes 0 and 1, the second bytes 1 and 2: they share byte 1.
    EXPECT_FALSE(ColourPlanesAreSeparate(format, layout, {data, data + 1, data + 4}));  // overlap
    // The third plane would cover bytes 6 and 7, while the image ends after byte 5.
    EXPECT_FALSE(ColourPlanesAreSeparate(format, layout, {data, data + 2, data + 6}));  // outside
    // The encoder refuses such planes itself, so a caller that skips the check gets an exception
    // rather than a wrong picture.
    EXPECT_THROW(EncodePng(format, layout, {data, data + 1, data + 4}), HostError);
}

// Four pixels of 16 bits need 8 bytes, but image_bytes declares 7. The vector does hold 8, so the
// refusal must come from comparing the declared size with the format. The layout is still chosen,
// which is why it can be dereferenced here.
TEST(PngEncoding, RefusesAnImageSmallerThanItsFormat) {
    ImageFormat format;
    format.width = 2;
    format.height = 2;
    format.format_code = 100;
    format.bits_per_pixel = 16;
    format.bit_depth = 12;
    format.image_bytes = 7;
    std::vector<uint8_t> image(8, 0);
    EXPECT_THROW(EncodePng(format, *ChoosePngLayout(format), {image.data(), nullptr, nullptr}),
                 HostError);
}

}  // namespace
}  // namespace tvnhost::test
