#pragma once

#include <cstdio>
#include <string>

namespace tvn::gpstime_test {

// "$body*hh" with the checksum of `body`.
inline std::string Sentence(const std::string& body) {
    unsigned checksum = 0;
    for (const char c : body) checksum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", checksum);
    return "$" + body + tail;
}

}  // namespace tvn::gpstime_test
