/*
 * Checks the memory layout and the length rules of BSTR texts: a byte count in front, a
 * terminating zero behind, and a null pointer standing for the empty text. ScopedBstr owns the
 * strings in the layout tests, while the reallocation tests free theirs by hand because the call
 * replaces the pointer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "com/com.h"
#include "com/scoped_bstr.h"
#include "com/wide_string.h"

namespace {

using tvn::com::ScopedBstr;

// Reads the four bytes just before the first character. The text must not be null, as there is no
// prefix to read then.
uint32_t LengthPrefix(BSTR text) {
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
    return bytes;
}

TEST(Bstr, CarriesItsByteLengthInFrontAndAZeroBehind) {
    const ScopedBstr text = ScopedBstr::Adopt(SysAllocString(OLESTR("camera")));
    ASSERT_NE(text.Get(), nullptr);
    // Six characters of two bytes each make 12; the terminating zero is not counted.
    EXPECT_EQ(LengthPrefix(text.Get()), 12u);
    EXPECT_EQ(SysStringLen(text.Get()), 6u);
    EXPECT_EQ(SysStringByteLen(text.Get()), 12u);
    EXPECT_EQ(text.Get()[6], 0);
}

TEST(Bstr, KeepsEmbeddedZeros) {
    const OLECHAR source[] = {'a', 0, 'b'};
    const ScopedBstr text = ScopedBstr::Adopt(SysAllocStringLen(source, 3));
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_EQ(SysStringLen(text.Get()), 3u);
    EXPECT_EQ(text.Get()[3], 0);
    // The length 3 is passed explicitly, because a string built from the literal alone would end
    // at the embedded zero.
    EXPECT_EQ(tvn::com::BstrToU16String(text.Get()), std::u16string(u"a\0b", 3));
}

TEST(Bstr, WithoutSourceHasTheRequestedLength) {
    const ScopedBstr text = ScopedBstr::Adopt(SysAllocStringLen(nullptr, 5));
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_EQ(SysStringLen(text.Get()), 5u);
    EXPECT_EQ(text.Get()[5], 0);
}

TEST(Bstr, NullIsTheEmptyString) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_TRUE(tvn::com::BstrToU16String(nullptr).empty());
    SysFreeString(nullptr);
}

TEST(Bstr, ReAllocReplacesTheString) {
    BSTR text = SysAllocString(OLESTR("old"));
    ASSERT_TRUE(SysReAllocString(&text, OLESTR("a longer text")));
    EXPECT_EQ(tvn::com::BstrToU16String(text), u"a longer text");
    // The prefix follows the new text: 13 characters, 26 bytes.
    EXPECT_EQ(LengthPrefix(text), 26u);
    SysFreeString(text);
}

#if !defined(_WIN32)
// The replacement copies before it frees, so the new text may come from the old string.
TEST(Bstr, ReAllocFromItsOwnTail) {
    BSTR text = SysAllocString(OLESTR("JAI GigE"));
    // Skips the four characters of "JAI ", so the source lies inside the string being replaced.
    ASSERT_TRUE(SysReAllocString(&text, text + 4));
    EXPECT_EQ(tvn::com::BstrToU16String(text), u"GigE");
    SysFreeString(text);
}
#endif

}  // namespace
