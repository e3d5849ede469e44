/*
 * Checks that task memory can carry an array from one owner to another, and how its allocator
 * treats zero sizes and null.
 */
#include <gtest/gtest.h>

#include "com/com.h"

namespace {

// How an object hands a counted array of identifiers to its caller.
TEST(TaskMemory, RoundTripsAnArrayOfIdentifiers) {
    auto* pages = static_cast<GUID*>(CoTaskMemAlloc(3 * sizeof(GUID)));
    ASSERT_NE(pages, nullptr);
    pages[0] = IID_IUnknown;
    pages[1] = IID_IDispatch;
    pages[2] = IID_IErrorInfo;
    EXPECT_TRUE(IsEqualGUID(pages[0], IID_IUnknown));
    EXPECT_TRUE(IsEqualGUID(pages[1], IID_IDispatch));
    EXPECT_TRUE(IsEqualGUID(pages[2], IID_IErrorInfo));
    CoTaskMemFree(pages);
}

TEST(TaskMemory, EmptyRequestsAndNullAreValid) {
    // A zero-byte request still gives a real block, which has to be freed like a larger one.
    void* empty = CoTaskMemAlloc(0);
    EXPECT_NE(empty, nullptr);
    CoTaskMemFree(empty);
    CoTaskMemFree(nullptr);
}

}  // namespace
