/*
 * Parses a region of interest by moving one pointer through the text, each step consuming a number
 * or a separator.
 */
#include "host_options.h"

#include <charconv>

namespace tvnhost {
namespace {

// Reads a decimal number at `at`, moving past it.
bool ReadNumber(const char*& at, const char* end, int32_t& value) {
    const auto [next, error] = std::from_chars(at, end, value);
    // from_chars reports a number beyond int32_t as an error and accepts no leading '+', so the
    // caller consumes that sign itself.
    if (error != std::errc() || next == at) return false;
    at = next;
    return true;
}

}  // namespace

std::optional<RegionOfInterest> ParseRegionOfInterest(const std::string& text) {
    RegionOfInterest roi;
    const char* at = text.data();
    const char* end = at + text.size();
    if (!ReadNumber(at, end, roi.width) || at == end || (*at != 'x' && *at != 'X')) {
        return std::nullopt;
    }
    ++at;
    if (!ReadNumber(at, end, roi.height)) return std::nullopt;
    // Offsets come as a pair: "640x480+8" fails for want of the second.
    if (at != end) {
        if (*at++ != '+' || !ReadNumber(at, end, roi.x_offset)) return std::nullopt;
        if (at == end || *at++ != '+' || !ReadNumber(at, end, roi.y_offset)) return std::nullopt;
    }
    if (at != end) return std::nullopt;
    return roi;
}

}  // namespace tvnhost
