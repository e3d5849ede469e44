#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tvnhost::test {

// A PNG file as stored: no conversion of depth or colour.
struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    int significant_bits = 0;   // from sBIT, 0 when absent
    std::vector<uint8_t> rows;  // the rows one after the other, 16-bit samples big-endian
};

// nullopt when the bytes are not a PNG libpng can read.
std::optional<PngPicture> DecodePng(const std::vector<uint8_t>& bytes);
std::optional<PngPicture> ReadPngFile(const std::filesystem::path& path);

}  // namespace tvnhost::test
