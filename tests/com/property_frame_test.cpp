/*
 * Calls OleCreatePropertyFrame as a host would and checks what its replacement leaves behind. An
 * accepted request raises a counter, becomes the last recorded request and is written as one text
 * to the debug output; a refused one leaves the counter alone.
 */
#include <gtest/gtest.h>

#include "com/com.h"
#include "com/replacement/property_frame_log.h"
#include "counted_unknown.h"
#include "platform/debug_output.h"

namespace {

using tvn::com::test::CountedUnknown;

const CLSID kPages[] = {
    {0x5C794D47, 0x4811, 0x4F96, {0xA6, 0x28, 0x64, 0xEB, 0x8C, 0x10, 0x53, 0x91}},
    {0x49EE04DE, 0x3577, 0x48F2, {0x9D, 0xB1, 0x28, 0x93, 0xEC, 0xF1, 0x4A, 0x4B}},
};

TEST(PropertyFrame, RecordsTheRequestAndWritesItToTheDebugOutput) {
    tvn::platform::DebugCapture capture;
    CountedUnknown object;
    IUnknown* objects[] = {&object};
    CLSID pages[] = {kPages[0], kPages[1]};
    // Compared as a difference, since other tests in the same process may already have raised the
    // counter.
    const uint64_t before = tvn::com::PropertyFrameRequestCount();

    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, OLESTR("Grabber"), 1, objects, 2, pages, 0, 0,
                                     nullptr),
              S_OK);

    EXPECT_EQ(tvn::com::PropertyFrameRequestCount(), before + 1);
    const auto request = tvn::com::LastPropertyFrameRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->caption, u"Grabber");
    ASSERT_EQ(request->objects.size(), 1u);
    EXPECT_EQ(request->objects[0], &object);
    ASSERT_EQ(request->pages.size(), 2u);
    EXPECT_TRUE(IsEqualGUID(request->pages[0], kPages[0]));
    EXPECT_TRUE(IsEqualGUID(request->pages[1], kPages[1]));
    // The request still names the object here, yet the count is 0: the record holds a bare
    // pointer, not a reference.
    EXPECT_EQ(object.references(), 0u);
    EXPECT_TRUE(capture.Contains(
        "OleCreatePropertyFrame \"Grabber\": 1 object(s), pages "
        "{5C794D47-4811-4F96-A628-64EB8C105391} {49EE04DE-3577-48F2-9DB1-2893ECF14A4B}"));
}

TEST(PropertyFrame, RefusesCountsWithoutArrays) {
    const uint64_t before = tvn::com::PropertyFrameRequestCount();
    // Zero objects with a null array agree; three pages with a null array do not, which causes the
    // refusal.
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, OLESTR("Grabber"), 0, nullptr, 3, nullptr, 0, 0,
                                     nullptr),
              E_INVALIDARG);
    EXPECT_EQ(tvn::com::PropertyFrameRequestCount(), before);
}

}  // namespace
