/*
 * Translates a camera's pixel format value into the storage size, significant bits and host code
 * that the card works with, and sizes the planes of planar RGB images. The look-up is a linear
 * search through a constant table, with a fixed answer for values not in it. The planar helpers
 * compare against the same named constants as the table but do not consult it, so a new planar
 * format has to be added in both places. Nothing here keeps state, so calls may come from several
 * threads at once.
 */
#include "settings/pixel_format_table.h"

#include <algorithm>
#include <array>

namespace tvn::settings {
namespace {

// Host image format codes.
constexpr int32_t kUnknown = 0;
constexpr int32_t kMonochrome = 100;
constexpr int32_t kBayer = 101;
// Monochrome data packed into 12 bits per pixel has a code apart from the 8 and 16 bit forms, so
// the code alone tells the host that pixels share bytes.
constexpr int32_t kPackedMonochrome = 134;
constexpr int32_t kRgb10V1 = 135;
constexpr int32_t kRgb10V2 = 136;
constexpr int32_t kBgrOrder = 200;
constexpr int32_t kPlanarRgb = 300;
constexpr int32_t kRgbOrder = 400;
constexpr int32_t kYuv422 = 700;
constexpr int32_t kYuv411 = 800;
constexpr int32_t kYuv444 = 900;

constexpr uint32_t kRgb8Planar = 0x02180021;
constexpr uint32_t kRgb10Planar = 0x02300022;
constexpr uint32_t kRgb12Planar = 0x02300023;

struct Row {
    uint32_t value;
    PixelFormatInfo info;
};

// The row count must match the list: one row too few would leave a zero-filled row, which would
// answer pixel format 0 with 0 bits per pixel. In each row but YUV411Packed, bits 16 to 23 of the
// value equal bits_per_pixel, as 0x0C does for the 12 of Mono12Packed, which helps to check a new
// row.
constexpr std::array<Row, 33> kRows{{
    {0x01080001, {8, 8, kMonochrome}},          // Mono8
    {0x01080002, {8, 8, kMonochrome}},          // Mono8Signed
    {0x01100003, {16, 10, kMonochrome}},        // Mono10
    {0x010C0004, {12, 10, kPackedMonochrome}},  // Mono10Packed
    {0x01100005, {16, 12, kMonochrome}},        // Mono12
    {0x010C0006, {12, 12, kPackedMonochrome}},  // Mono12Packed
    {0x01100007, {16, 16, kMonochrome}},        // Mono16
    {0x01080008, {8, 8, kBayer}},               // BayerGR8
    {0x01080009, {8, 8, kBayer}},               // BayerRG8
    {0x0108000A, {8, 8, kBayer}},               // BayerGB8
    {0x0108000B, {8, 8, kBayer}},               // BayerBG8
    {0x0110000C, {16, 10, kBayer}},             // BayerGR10
    {0x0110000D, {16, 10, kBayer}},             // BayerRG10
    {0x0110000E, {16, 10, kBayer}},             // BayerGB10
    {0x0110000F, {16, 10, kBayer}},             // BayerBG10
    {0x01100010, {16, 12, kBayer}},             // BayerGR12
    {0x01100011, {16, 12, kBayer}},             // BayerRG12
    {0x01100012, {16, 12, kBayer}},             // BayerGB12
    {0x01100013, {16, 12, kBayer}},             // BayerBG12
    {0x02180014, {24, 8, kRgbOrder}},           // RGB8Packed
    {0x02180015, {24, 8, kBgrOrder}},           // BGR8Packed
    {0x02300018, {48, 10, kRgbOrder}},          // RGB10Packed
    {0x02300019, {48, 10, kBgrOrder}},          // BGR10Packed
    {0x0230001A, {48, 12, kRgbOrder}},          // RGB12Packed
    {0x0230001B, {48, 12, kBgrOrder}},          // BGR12Packed
    {0x0220001C, {32, 10, kRgb10V1}},           // RGB10V1Packed
    {0x0220001D, {32, 10, kRgb10V2}},           // RGB10V2Packed
    // Stored with 16 bits per pixel, more than its 12 bits of data.
    {0x020C001E, {16, 16, kYuv411}},  // YUV411Packed
    {0x0210001F, {16, 16, kYuv422}},  // YUV422Packed
    {0x02180020, {24, 8, kYuv444}},   // YUV444Packed
    {kRgb8Planar, {24, 8, kPlanarRgb}},
    {kRgb10Planar, {48, 10, kPlanarRgb}},
    {kRgb12Planar, {48, 12, kPlanarRgb}},
}};

constexpr PixelFormatInfo kOtherFormat{8, 8, kUnknown};

}  // namespace

PixelFormatInfo LookUpPixelFormat(int64_t pixel_format) {
    const auto row = std::find_if(kRows.begin(), kRows.end(), [pixel_format](const Row& known) {
        // The table value is widened rather than the argument narrowed; otherwise 0x101080001
        // would pass for Mono8.
        return int64_t{known.value} == pixel_format;
    });
    return row == kRows.end() ? kOtherFormat : row->info;
}

bool IsPlanarRgb(uint32_t pixel_format) {
    return pixel_format == kRgb8Planar || pixel_format == kRgb10Planar ||
           pixel_format == kRgb12Planar;
}

uint64_t PlanarRgbPlaneBytes(uint32_t pixel_format, uint32_t width, uint32_t height) {
    // Components of 10 and 12 bits each occupy two bytes, in line with the 48 bits per pixel in
    // the table. Any value other than kRgb8Planar takes this branch, so callers ask IsPlanarRgb
    // first.
    const uint64_t component_bytes = pixel_format == kRgb8Planar ? 1 : 2;
    // The first factor is widened so that the whole product is computed in 64 bits. A 640 by 480
    // plane of 10-bit components takes 614400 bytes.
    return uint64_t{width} * height * component_bytes;
}

}  // namespace tvn::settings
