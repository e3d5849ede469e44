/*
 * Checks who owns references and strings in the COM helpers. The pointer tests use a stack object
 * whose count starts at zero and read it as ownership moves, so a missing or extra AddRef or
 * Release shows as a wrong number. The string tests compare text after copying, moving and
 * replacing.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "com/com.h"
#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "com/wide_string.h"
#include "counted_unknown.h"

namespace {

using tvn::com::ComPtr;
using tvn::com::ScopedBstr;
using tvn::com::test::CountedUnknown;

TEST(ComPtr, HoldsExactlyTheReferencesItTook) {
    CountedUnknown object;
    {
        ComPtr<IUnknown> shared(&object);
        EXPECT_EQ(object.references(), 1u);
        ComPtr<IUnknown> copy = shared;
        EXPECT_EQ(object.references(), 2u);
        ComPtr<IUnknown> moved = std::move(copy);
        EXPECT_EQ(object.references(), 2u);
        // Both sides already hold the object, so one reference is taken and one dropped: 2 stays
        // 2.
        shared = moved;
        EXPECT_EQ(object.references(), 2u);
        moved.Reset();
        EXPECT_EQ(object.references(), 1u);
    }
    EXPECT_EQ(object.references(), 0u);
}

TEST(ComPtr, AdoptDetachAndReceiveHandReferencesOver) {
    CountedUnknown object;
    object.AddRef();  // a reference the caller already holds
    // Adopt takes over the reference counted above; the plain constructor would add one and give
    // 2.
    ComPtr<IUnknown> holder = ComPtr<IUnknown>::Adopt(&object);
    EXPECT_EQ(object.references(), 1u);
    IUnknown* raw = holder.Detach();
    EXPECT_FALSE(holder);
    EXPECT_EQ(object.references(), 1u);
    *holder.Receive() = raw;  // as a callee's out-argument would be filled
    // The holder owns the reference again, so Receive has to release it before exposing the slot,
    // or the next write would leak it.
    IUnknown** slot = holder.Receive();
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(object.references(), 0u);
}

TEST(ComPtr, AsQueriesTheInterface) {
    CountedUnknown object;
    ComPtr<IUnknown> holder(&object);
    ComPtr<IUnknown> same;
    EXPECT_EQ(holder.As(IID_IUnknown, &same), S_OK);
    EXPECT_EQ(same.Get(), &object);
    EXPECT_EQ(object.references(), 2u);

    ComPtr<IDispatch> other;
    EXPECT_EQ(holder.As(IID_IDispatch, &other), E_NOINTERFACE);
    EXPECT_FALSE(other);
    EXPECT_EQ(object.references(), 2u);
}

TEST(ScopedBstr, CopiesCodeUnitsUnchanged) {
    // The explicit length keeps the embedded null: a, null, two surrogates, space and é make 6
    // units.
    const std::u16string text(u"a\0\U0001F600 \u00E9", 6);
    const ScopedBstr copy(text);
    EXPECT_EQ(copy.Length(), 6u);
    EXPECT_EQ(copy.ToU16String(), text);
    EXPECT_EQ(tvn::com::ToU16String(tvn::com::ToOleString(text).c_str(), text.size()), text);
}

// Under the address sanitizer a double or a missing free shows here.
TEST(ScopedBstr, MovesOwnership) {
    ScopedBstr first(u"Grabber");
    // Already holds text, so the move assignment has an old string to dispose of.
    ScopedBstr second(u"replaced");
    second = std::move(first);
    ScopedBstr third(std::move(second));
    EXPECT_EQ(third.ToU16String(), u"Grabber");
}

TEST(ReplaceBstr, GivesTheCallerAFreshCopy) {
    BSTR name = SysAllocString(OLESTR("previous"));
    ASSERT_TRUE(tvn::com::ReplaceBstr(&name, u"Packet Size"));
    EXPECT_EQ(tvn::com::BstrToU16String(name), u"Packet Size");
    // Frees the new string only; the old one was left to ReplaceBstr.
    SysFreeString(name);
    EXPECT_FALSE(tvn::com::ReplaceBstr(nullptr, u"Packet Size"));
}

TEST(WideString, NullTextIsEmpty) {
    EXPECT_TRUE(tvn::com::ToU16String(nullptr).empty());
}

}  // namespace
