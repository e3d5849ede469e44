#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tvn::gpstime {

// What one NMEA 0183 sentence says about the time.
struct NmeaReading {
    enum class Kind {
        kTime,   // a valid UTC time (RMC with status A, or ZDA with its fields)
        kNoFix,  // the receiver reports that it has no valid fix (RMC with status V)
    };
    Kind kind = Kind::kNoFix;
    int64_t utc_seconds = 0;   // since 1970-01-01 00:00:00 UTC; kTime only
    int32_t microseconds = 0;  // 0 to 999999; kTime only
};

// The longest sentence accepted: NMEA's 82 characters with some room for receivers that exceed
// it. Longer input is no sentence.
inline constexpr std::size_t kMaxSentenceLength = 120;

// Reads one sentence, "$" to the checksum, without its line end ("$GPRMC,...*hh"): any talker,
// RMC or ZDA. Null for anything else: another sentence type, a wrong or missing checksum,
// characters outside printable ASCII, missing or malformed fields, an impossible date or time,
// a year before 1980 or after 2099.
std::optional<NmeaReading> ParseNmeaSentence(std::string_view sentence);

}  // namespace tvn::gpstime
