#include "platform/text.h"

#include <gtest/gtest.h>

namespace tvn::platform {
namespace {

const std::u16string kWide = u"Gr\u00FC\u00DFe \u65E5\u672C \U0001F600";
const std::string kUtf8 =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";

TEST(TextTest, Utf16ToUtf8) {
    EXPECT_EQ(Utf16ToUtf8(kWide), kUtf8);
    EXPECT_EQ(Utf16ToUtf8(u""), "");
}

TEST(TextTest, UnpairedSurrogateIsReplaced) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(TextTest, AnsiRoundTrip) {
    const std::u16string latin = u"Gr\u00FC\u00DFe";  // in every Western code page
    EXPECT_EQ(AnsiToUtf16(Utf16ToAnsi(latin)), latin);
}

// The ANSI code page is UTF-8 on POSIX only.
#ifndef _WIN32
TEST(TextTest, AnsiIsUtf8) {
    EXPECT_EQ(AnsiToUtf16(kUtf8), kWide);
    EXPECT_EQ(Utf16ToAnsi(kWide), kUtf8);
}

TEST(TextTest, InvalidUtf8IsReplaced) {
    struct Case {
        std::string input;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},          // a byte that starts nothing
        {"a\xC3", u"a\uFFFD"},  // truncated at the end
        {"\xE6\x97"
         "b",
         u"\uFFFDb"},                     // truncated before another character
        {"\xC0\xAF", u"\uFFFD"},          // overlong
        {"\xED\xA0\x80", u"\uFFFD"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiToUtf16(c.input), c.expected) << c.input;
}
#endif

}  // namespace
}  // namespace tvn::platform
