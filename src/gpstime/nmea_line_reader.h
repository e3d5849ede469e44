#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gpstime/nmea_sentence.h"

namespace tvn::gpstime {

// Cuts the byte stream of a receiver into sentence candidates without allocating: a candidate
// starts at "$" and ends before CR or LF. A line longer than kMaxSentenceLength, or one with a
// byte outside printable ASCII, is dropped up to the next line end; a "$" in the middle of a
// line starts the line anew (a sentence cut off by a receiver restart).
class NmeaLineReader {
public:
    // Calls on_line(std::string_view) for each complete candidate in `bytes`.
    template <typename OnLine>
    void Feed(const uint8_t* bytes, std::size_t size, OnLine&& on_line) {
        for (std::size_t i = 0; i < size; ++i) {
            std::string_view line;
            if (Take(bytes[i], line)) on_line(line);
        }
    }

private:
    // True when `byte` completed a candidate, which `line` then holds.
    bool Take(uint8_t byte, std::string_view& line);

    std::array<char, kMaxSentenceLength> line_{};
    std::size_t length_ = 0;
    bool in_line_ = false;  // a "$" was seen and the line is still good
};

}  // namespace tvn::gpstime
