// libFuzzer target: the GPS plug-in's line reader and sentence parser on any bytes. Every
// reading it gives must be well-formed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gpstime/nmea_line_reader.h"
#include "gpstime/nmea_sentence.h"

namespace {

void Check(std::string_view candidate) {
    const auto reading = tvn::gpstime::ParseNmeaSentence(candidate);
    if (!reading || reading->kind != tvn::gpstime::NmeaReading::Kind::kTime) return;
    if (reading->microseconds < 0 || reading->microseconds > 999999) std::abort();
    // 1980-01-01 to the end of 2099.
    if (reading->utc_seconds < 315532800 || reading->utc_seconds >= 4102444800) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Check(std::string_view(reinterpret_cast<const char*>(data), size));
    tvn::gpstime::NmeaLineReader reader;
    reader.Feed(data, size, [](std::string_view line) {
        if (line.size() > tvn::gpstime::kMaxSentenceLength) std::abort();
        Check(line);
    });
    return 0;
}
