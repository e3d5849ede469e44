/*
 * Runs NMEA sentences through ParseNmeaSentence and raw bytes through NmeaLineReader. The parser
 * tests are tables: one of sentences that must give a UTC time, one of sentences that must give
 * nothing, with a void fix in between as a result of its own. Sentence() wraps most bodies in a
 * matching checksum, so that a rejection comes from the fields and not from the checksum. The
 * reader test then checks that whole sentences are cut out of a noisy stream, however the bytes
 * are split.
 */
#include "gpstime/nmea_sentence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpstime/nmea_line_reader.h"
#include "nmea_test_support.h"

namespace tvn::gpstime_test {
namespace {

using gpstime::NmeaReading;
using gpstime::ParseNmeaSentence;

// The body goes without dollar sign and checksum, which the test adds; the expected seconds count
// from 1970 in UTC.
struct TimeCase {
    const char* body;
    int64_t seconds;
    int32_t microseconds;
};

class NmeaTime : public testing::TestWithParam<TimeCase> {};

TEST_P(NmeaTime, GivesTheUtcTime) {
    const auto reading = ParseNmeaSentence(Sentence(GetParam().body));
    ASSERT_TRUE(reading) << GetParam().body;
    EXPECT_EQ(reading->kind, NmeaReading::Kind::kTime);
    EXPECT_EQ(reading->utc_seconds, GetParam().seconds);
    EXPECT_EQ(reading->microseconds, GetParam().microseconds);
}

// Digits after the sixth decimal are cut, not rounded: .1234567 gives 123456. Second 60 runs over
// into the next day, so 23:59:60 on 31 December 1999 gives 946684800, midnight of 1 January 2000.
// Two-digit years fall on both sides of 2000: 30 is 2030 and 80 is 1980.
INSTANTIATE_TEST_SUITE_P(
    Sentences, NmeaTime,
    testing::Values(TimeCase{"GPRMC,123519.50,A,4807.038,N,01131.000,E,022.4,084.4,150630,003.1,W",
                             1907757319, 500000},
                    // another talker, the mode field of NMEA 2.3, empty position fields
                    TimeCase{"GNRMC,123519,A,,,,,,,150630,,,A", 1907757319, 0},
                    TimeCase{"GPZDA,201530.00,04,07,2002,00,00", 1025813730, 0},
                    TimeCase{"GPZDA,201530.1234567,04,07,2002,,", 1025813730, 123456},
                    TimeCase{"GPRMC,000000,A,,,,,,,290224,,", 1709164800, 0},   // a leap day
                    TimeCase{"GPZDA,235960,31,12,1999,00,00", 946684800, 0},    // a leap second
                    TimeCase{"GPRMC,000000,A,,,,,,,010180,,", 315532800, 0}));  // two-digit year 80

TEST(NmeaSentence, AVoidFixIsReportedAsNoFix) {
    const auto reading = ParseNmeaSentence(Sentence("GPRMC,123519.50,V,,,,,,,150630,,"));
    ASSERT_TRUE(reading);
    // A void status is a valid reading of its own kind, not a rejection, so GpsClock can be told
    // that the fix is gone.
    EXPECT_EQ(reading->kind, NmeaReading::Kind::kNoFix);
}

class NmeaRejected : public testing::TestWithParam<std::string> {};

// The parameter is the complete sentence here, not a body, because some cases have a broken frame
// or checksum.
TEST_P(NmeaRejected, GivesNothing) {
    EXPECT_FALSE(ParseNmeaSentence(GetParam())) << GetParam();
}

std::string WrongChecksum() {
    std::string sentence = Sentence("GPZDA,201530.00,04,07,2002,00,00");
    // Swapping the last digit for one that surely differs leaves the checksum as the sole fault of
    // the sentence.
    sentence.back() = sentence.back() == '0' ? '1' : '0';
    return sentence;
}

// The plain strings break the frame: no checksum, no dollar sign, a checksum digit that is not
// hexadecimal. "$*00" has a correct checksum, since an empty body sums to zero, and must fail for
// its missing content. The last two cases are well formed but have far too many characters or
// fields.
INSTANTIATE_TEST_SUITE_P(
    Sentences, NmeaRejected,
    testing::Values(WrongChecksum(), std::string("$GPZDA,201530.00,04,07,2002,00,00"),
                    std::string("GPZDA,201530.00,04,07,2002,00,00*00"), std::string(""),
                    std::string("$*00"), std::string("$GPZDA*Z0"),
                    Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
                    Sentence("GPRMC,123519,X,,,,,,,150630,,"),  // unknown status
                    Sentence("GPRMC,123519,A,,,,,,,310230,,"),  // 31 February
                    Sentence("GPRMC,123519,A,,,,,,,290223,,"),  // no leap year
                    Sentence("GPRMC,246000,A,,,,,,,150630,,"),  // hour 24
                    Sentence("GPRMC,126100,A,,,,,,,150630,,"),  // minute 61
                    Sentence("GPRMC,12351,A,,,,,,,150630,,"),   // short time
                    Sentence("GPRMC,123519.5x,A,,,,,,,150630,,"),
                    Sentence("GPRMC,123519,A,,,,,,,15063,,"),  // short date
                    Sentence("GPRMC,123519,A"),                // fields missing
                    Sentence("GPZDA,201530.00,04,07,202,00,00"),
                    Sentence("GPZDA,201530.00,4,07,2002,00,00"),
                    Sentence("GPZDA,201530.00,04,13,2002,00,00"),
                    Sentence("GPZDA,201530.00,04,07,0202,00,00"),  // before GPS time
                    Sentence("GPZDA,201530.00,04,07,2100,00,00"),

                    Sentence("GPZDA,,04,07,2002,00,00"),  // no time yet
                    Sentence("GPZD,201530.00,04,07,2002"),
                    Sentence("GPZDA,201530.00,04,07,2002,00,00\x01"),
                    Sentence("GPZDA,2015\xC3\xA4"
                             "0.00,04,07,2002,00,00"),
                    Sentence("GPZDA,201530.00,04,07,2002,00," + std::string(100, '0')),
                    Sentence("GPZDA" + std::string(30, ','))));

// The reader hands over each sentence candidate of a byte stream once, whatever surrounds it.
TEST(NmeaLineReader, SkipsGarbageBinaryAndOverlongLines) {
    const std::string good = Sentence("GPZDA,201530.00,04,07,2002,00,00");
    std::string stream = "noise before\r\n" + good + "\r\n";
    // The length is given because the literal begins with a zero byte, which would otherwise end
    // the string at once.
    stream += std::string("\x00\xFF\x80$GP\x01ZDA\r\n", 12);  // binary inside a line
    stream += "$" + std::string(200, 'A') + "\r\n";           // overlong
    // No line end follows, so the dollar sign of the next sentence has to drop this piece and
    // begin anew.
    stream += "$GPZDA,2015";                                  // cut off by a restart
    // A line feed or a carriage return alone ends a sentence. Two are complete here, which with
    // the one at the start of the stream makes three.
    stream += good + "\n" + good + "\r" + good;               // the last one not yet ended
    std::vector<std::string> lines;
    gpstime::NmeaLineReader reader;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    // Byte by byte and in one piece give the same.
    for (std::size_t i = 0; i < stream.size(); ++i) {
        // With one byte per call the reader has to keep the unfinished line between calls. The
        // lines are copied into strings, so the comparison does not depend on how long the view
        // stays valid.
        reader.Feed(bytes + i, 1, [&](std::string_view line) { lines.emplace_back(line); });
    }
    EXPECT_EQ(lines, (std::vector<std::string>{good, good, good}));
    lines.clear();
    // A fresh reader is needed: the first one still holds the last, unended sentence, and the
    // noise at the start of the stream would be joined to it.
    gpstime::NmeaLineReader whole;
    whole.Feed(bytes, stream.size(), [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{good, good, good}));
}

}  // namespace
}  // namespace tvn::gpstime_test
