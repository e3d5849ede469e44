/*
 * Checks the text form of GUIDs, in narrow and in UTF-16 strings, and their comparison byte by
 * byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/com.h"
#include "com/guid_text.h"

namespace {

struct KnownGuid {
    GUID guid;
    const char* text;
};

TEST(Guid, FormatsInTheRegistryForm) {
    // The last entry has a different value in each byte, which exposes swapped ones: the first
    // three fields print as numbers, so 0x0123ABCD gives 0123ABCD, and the eight final bytes print
    // in array order, split after the second.
    const KnownGuid known[] = {
        {GUID_NULL, "{00000000-0000-0000-0000-000000000000}"},
        {IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"},
        {IID_IClassFactory, "{00000001-0000-0000-C000-000000000046}"},
        {IID_IDispatch, "{00020400-0000-0000-C000-000000000046}"},
        {IID_ISupportErrorInfo, "{DF0B3D60-548F-101B-8E65-08002B2BD119}"},
        {IID_IErrorInfo, "{1CF2B120-547D-101B-8E65-08002B2BD119}"},
        {IID_ICreateErrorInfo, "{22F03340-547D-101B-8E65-08002B2BD119}"},
        {IID_ISpecifyPropertyPages, "{B196B28B-BAB4-101A-B69C-00AA00341D07}"},
        {{0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}},
         "{0123ABCD-4567-89EF-FEDC-BA9876543210}"},
    };
    for (const KnownGuid& entry : known) {
        EXPECT_EQ(tvn::com::GuidToString(entry.guid), entry.text);
        // The expected text is plain ASCII, so widening it character by character gives the UTF-16
        // form.
        EXPECT_EQ(tvn::com::GuidToU16String(entry.guid),
                  std::u16string(entry.text, entry.text + std::strlen(entry.text)));
    }
}

TEST(Guid, EqualOnlyWhenEveryByteIs) {
    static_assert(sizeof(GUID) == 16);
    const GUID base = IID_ISupportErrorInfo;
    GUID copy = base;
    EXPECT_TRUE(IsEqualGUID(base, copy));
    EXPECT_TRUE(base == copy);
    for (std::size_t byte = 0; byte < sizeof(GUID); ++byte) {
        GUID changed = base;
        // Flips the lowest bit of one byte per round, 16 rounds in all, so a comparison that
        // skipped part of the GUID would fail at that byte.
        reinterpret_cast<unsigned char*>(&changed)[byte] ^= 0x01;
        EXPECT_FALSE(IsEqualGUID(base, changed)) << "byte " << byte;
        EXPECT_TRUE(base != changed) << "byte " << byte;
    }
}

}  // namespace
