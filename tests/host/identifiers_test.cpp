/*
 * Pins the constants and the memory layout shared with the host: interface, class and library
 * identifiers are turned into text and compared with literals, and the offsets of ImageHeader are
 * compared with sums of pointer sizes.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "com/guid_text.h"
#include "host/host_interfaces.h"

namespace {

struct Identifier {
    // Printed on a mismatch, as the texts alone would not show which entry failed.
    const char* name;
    GUID guid;
    const char* text;
};

TEST(HostIdentifiers, AreTheHostsValues) {
    const Identifier identifiers[] = {
        {"ITavrinJAI", IID_ITavrinJAI, "{E7ACA19C-53CA-4CE4-81A2-FF7959627469}"},
        {"ITavrinGenericGrabber", IID_ITavrinGenericGrabber,
         "{1441B02A-A85D-4F5E-B970-1F0FA70323B5}"},
        {"ITavrinImageProp", IID_ITavrinImageProp, "{BA22B486-BB73-491A-9803-F5D0934710D9}"},
        {"ITavrinBufferUsageProp", IID_ITavrinBufferUsageProp,
         "{C81CDE7D-B466-4C3B-9AAA-D1630A5A934E}"},
        {"ITavrinTimeSourceProp", IID_ITavrinTimeSourceProp,
         "{8D489596-EF51-4DE7-A3BD-AAF752EB6EA2}"},
        {"ITavrinAdjustment", IID_ITavrinAdjustment, "{E2DEE0AB-6201-4230-A637-1BAD7E55E769}"},
        {"ITavrinSettingsProp", IID_ITavrinSettingsProp, "{F0C4D379-4131-4892-BEC4-180AC4780FF2}"},
        {"ITavrinAdvanceSettingsProp", IID_ITavrinAdvanceSettingsProp,
         "{88D4F7E8-33FB-4E6E-87A8-CFC7C9C3BCE0}"},
        {"ITavrinInputSupport", IID_ITavrinInputSupport, "{C9875ED4-0A24-41B8-83D7-37AB22DEF4B2}"},
        {"ITavrinGrabberInput", IID_ITavrinGrabberInput, "{E5E2B9C6-230B-44B1-B10D-D445D08EDA17}"},
        {"CLSID_TavrinJAI", CLSID_TavrinJAI, "{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}"},
        {"LIBID_JAILib", LIBID_JAILib, "{A10B361F-262C-4F74-AA59-30BB33CA1B4E}"},
        {"page 1", CLSID_TavrinPropertyPage1, "{E42579DA-4535-4BD2-BA11-7B6AAA44A291}"},
        {"page 2", CLSID_TavrinPropertyPage2, "{49EE04DE-3577-48F2-9DB1-2893ECF14A4B}"},
        {"frame page", CLSID_TavrinFramePage, "{5C794D47-4811-4F96-A628-64EB8C105391}"},
    };
    for (const Identifier& identifier : identifiers) {
        // The comparison is on text, so the literals must keep GuidToString's form: braces and
        // upper-case hex digits.
        EXPECT_EQ(tvn::com::GuidToString(identifier.guid), identifier.text) << identifier.name;
    }
}

TEST(ImageHeader, HasTheHostsLayout) {
    // Three pointers come first, then 4 bytes of seconds and 2 each of milliseconds and
    // microseconds. With 8-byte pointers the offsets are 0, 8, 16, 24, 28 and 30 and the size is
    // 32; with 4-byte pointers they are 0, 4, 8, 12, 16 and 18 and the size is 20.
    constexpr std::size_t kPointer = sizeof(void*);
    EXPECT_EQ(offsetof(ImageHeader, data), 0u);
    EXPECT_EQ(offsetof(ImageHeader, plane2), kPointer);
    EXPECT_EQ(offsetof(ImageHeader, plane3), 2 * kPointer);
    EXPECT_EQ(offsetof(ImageHeader, seconds), 3 * kPointer);
    EXPECT_EQ(offsetof(ImageHeader, milliseconds), 3 * kPointer + 4);
    EXPECT_EQ(offsetof(ImageHeader, microseconds), 3 * kPointer + 6);
    EXPECT_EQ(sizeof(ImageHeader), 3 * kPointer + 8);
}

}  // namespace
