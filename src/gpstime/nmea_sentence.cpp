/*
 * Checks a sentence and turns RMC and ZDA into a UTC time, or an RMC without a fix into a no-fix
 * reading. ParseNmeaSentence verifies frame and checksum, cuts the body into fields that view the
 * caller's text, and picks a parser by type; both parsers share the time, date and result helpers.
 * Malformed text and other types give null, which is distinct from no-fix, so they don't disturb
 * the clock. No state is kept between calls.
 */
#include "gpstime/nmea_sentence.h"

#include <array>
#include <cstddef>

namespace tvn::gpstime {
namespace {

// A sentence with more fields is rejected, not cut short.
constexpr std::size_t kMaxFields = 24;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Unlike std::isdigit, this ignores the locale and is defined for negative char values.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number of exactly `digits` decimal digits at the start of `text`.
std::optional<int> Digits(std::string_view text, std::size_t digits) {
    // Longer text passes, so callers that need an exact width check the size themselves.
    if (text.size() < digits) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (!IsDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

struct TimeOfDay {
    int64_t seconds;
    int32_t microseconds;
};

// hhmmss with an optional fraction of up to six digits used (more are accepted and dropped).
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view field) {
    // Also keeps the substr positions below within the text; substr throws beyond the end.
    if (field.size() < 6) return std::nullopt;
    const auto hours = Digits(field, 2);
    const auto minutes = Digits(field.substr(2), 2);
    const auto seconds = Digits(field.substr(4), 2);
    // 60: a leap second, which the receiver may report.
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 60) {
        return std::nullopt;
    }
    int32_t microseconds = 0;
    std::string_view fraction = field.substr(6);
    if (!fraction.empty()) {
        if (fraction[0] != '.') return std::nullopt;
        fraction.remove_prefix(1);
        // ".25" gives 2 * 100000 + 5 * 10000 = 250000. After six digits the scale is 0, so further
        // digits add nothing but must still be digits.
        int32_t scale = 100000;
        for (const char c : fraction) {
            if (!IsDigit(c)) return std::nullopt;
            microseconds += (c - '0') * scale;
            scale /= 10;
        }
    }
    // A leap second at 23:59:60 gives 86400, which is 00:00:00 of the next day once the date is
    // added.
    return TimeOfDay{int64_t{*hours} * 3600 + int64_t{*minutes} * 60 + *seconds, microseconds};
}

// GPS time began in 1980; the host's time stamp ends in 2038, but the receiver's time is kept
// whole until it is applied.
constexpr int kFirstYear = 1980;
// Only ZDA, with its four-digit year, can reach this limit; the two-digit years of RMC end at
// 2079.
constexpr int kLastYear = 2099;

// By these rules 2000 is a leap year and 2100 is not.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar; null for no such date.
std::optional<int64_t> DaysSinceEpoch(int year, int month, int day) {
    static constexpr std::array<int, 12> kDaysInMonth{31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table below.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1) {
        return std::nullopt;
    }
    const int month_days = kDaysInMonth[static_cast<std::size_t>(month - 1)] +
                           (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (day > month_days) return std::nullopt;
    // Counted from March, so that the leap day ends the year.
    const int64_t y = month <= 2 ? year - 1 : year;
    // An era is 400 years, after which the calendar repeats, and has 146097 days. The adjustment
    // for negative years rounds down; the year limits above keep y positive.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t year_of_era = y - era * 400;
    const int64_t month_from_march = month > 2 ? month - 3 : month + 9;
    // The fraction gives the days before a month counted from March: 0 for March, 155 / 5 = 31 for
    // April, 308 / 5 = 61 for May.
    const int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
    const int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 2000-03-01 the era is 5 and
    // the day of the era 0, so the result is 730485 - 719468 = 11017.
    return era * 146097 + day_of_era - 719468;
}

std::optional<NmeaReading> TimeReading(int64_t days, const TimeOfDay& time) {
    NmeaReading reading;
    reading.kind = NmeaReading::Kind::kTime;
    reading.utc_seconds = days * 86400 + time.seconds;
    reading.microseconds = time.microseconds;
    return reading;
}

// $--RMC,hhmmss.ss,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,ddmmyy,x.x,a[,m]
std::optional<NmeaReading> ParseRmc(const std::array<std::string_view, kMaxFields>& fields,
                                    std::size_t count) {
    // The date is field 9 with the address as field 0, so ten fields are needed.
    if (count < 10) return std::nullopt;
    // Decided before time and date are parsed, so a receiver that leaves them empty without a fix
    // is still understood.
    if (fields[2] == "V") return NmeaReading{NmeaReading::Kind::kNoFix, 0, 0};
    if (fields[2] != "A") return std::nullopt;
    const auto time = ParseTimeOfDay(fields[1]);
    const std::string_view date = fields[9];
    if (!time || date.size() != 6) return std::nullopt;
    const auto day = Digits(date, 2);
    const auto month = Digits(date.substr(2), 2);
    // The two digits are placed in 1980 to 2079: 80 becomes 1980 and 79 becomes 2079.
    const auto year = Digits(date.substr(4), 2);
    if (!day || !month || !year) return std::nullopt;
    // Two-digit years: 80 to 99 are the receivers' 1980s and 1990s.
    const auto days = DaysSinceEpoch(*year < 80 ? 2000 + *year : 1900 + *year, *month, *day);
    if (!days) return std::nullopt;
    return TimeReading(*days, *time);
}

// $--ZDA,hhmmss.ss,dd,mm,yyyy,zh,zm
std::optional<NmeaReading> ParseZda(const std::array<std::string_view, kMaxFields>& fields,
                                    std::size_t count) {
    // The zone fields aren't required or read, as the time is already UTC.
    if (count < 5) return std::nullopt;
    const auto time = ParseTimeOfDay(fields[1]);
    // The size test is what refuses "123", since Digits would accept its first two digits.
    const auto day = fields[2].size() == 2 ? Digits(fields[2], 2) : std::nullopt;
    const auto month = fields[3].size() == 2 ? Digits(fields[3], 2) : std::nullopt;
    const auto year = fields[4].size() == 4 ? Digits(fields[4], 4) : std::nullopt;
    if (!time || !day || !month || !year) return std::nullopt;
    const auto days = DaysSinceEpoch(*year, *month, *day);
    if (!days) return std::nullopt;
    return TimeReading(*days, *time);
}

}  // namespace

std::optional<NmeaReading> ParseNmeaSentence(std::string_view sentence) {
    // Four characters, "$*hh", are the least that keep the position of the star and the length of
    // the body from wrapping below zero.
    if (sentence.size() > kMaxSentenceLength || sentence.size() < 4 || sentence[0] != '$') {
        return std::nullopt;
    }
    // The star must be third from the end, so the line end has to be removed beforehand, as
    // NmeaLineReader does.
    const std::size_t star = sentence.size() - 3;
    if (sentence[star] != '*') return std::nullopt;
    const int high = HexDigit(sentence[star + 1]);
    const int low = HexDigit(sentence[star + 2]);
    if (high < 0 || low < 0) return std::nullopt;

    // The checksum covers the characters between "$" and "*", without either of them.
    const std::string_view body = sentence.substr(1, star - 1);
    unsigned checksum = 0;
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        // A second "$" or "*" points to two sentences run together, which is refused whatever the
        // checksum.
        if (byte < 0x20 || byte > 0x7E || c == '$' || c == '*') return std::nullopt;
        checksum ^= byte;
    }
    // Both digits form one byte: "4A" is 4 * 16 + 10 = 74.
    if (checksum != static_cast<unsigned>(high * 16 + low)) return std::nullopt;

    std::array<std::string_view, kMaxFields> fields{};
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        // Tested before the write below, so count stays within the array.
        if (count == fields.size()) return std::nullopt;
        const std::size_t comma = body.find(',', start);
        // Empty fields are kept, so positions hold: "a,,b" gives three fields. The text after the
        // last comma is the final field, and an empty body gives one empty field.
        fields[count++] =
            body.substr(start, comma == std::string_view::npos ? body.npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Talker (two letters, "GP", "GN", ...) and sentence type.
    const std::string_view address = fields[0];
    // With two letters of talker before the type, "GPRMC" and "GNRMC" both lead to "RMC";
    // addresses of another length are ignored.
    if (address.size() != 5) return std::nullopt;
    const std::string_view type = address.substr(2);
    if (type == "RMC") return ParseRmc(fields, count);
    if (type == "ZDA") return ParseZda(fields, count);
    return std::nullopt;
}

}  // namespace tvn::gpstime
