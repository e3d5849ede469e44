/*
 * Checks error objects and the per-thread slot that hands them from a failing call to its caller.
 * MakeError fills an object through ICreateErrorInfo and returns its IErrorInfo side; SetErrorInfo
 * puts it into the slot, and TakeError removes it again. CountedErrorInfo shows the slot's
 * references directly, as its count starts at zero and it never deletes itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "com/com.h"
#include "com/com_ptr.h"
#include "com/scoped_bstr.h"

namespace {

using tvn::com::ComPtr;
using tvn::com::ScopedBstr;

// An error object made the way the grabber reports a failure.
ComPtr<IErrorInfo> MakeError(const OLECHAR* description) {
    ComPtr<ICreateErrorInfo> creator;
    EXPECT_EQ(CreateErrorInfo(creator.Receive()), S_OK);
    // A failed EXPECT does not end the function, so this check keeps the calls below from using a
    // null pointer.
    if (!creator) return {};
    OLECHAR source[] = OLESTR("JAI.TavrinJAI.1");
    // The setters take pointers to writable characters, hence a local array for the source and an
    // OleString for the description.
    tvn::com::OleString text(description);
    creator->SetGUID(GUID_NULL);
    creator->SetSource(source);
    creator->SetDescription(text.data());
    ComPtr<IErrorInfo> info;
    EXPECT_EQ(creator.As(IID_IErrorInfo, &info), S_OK);
    return info;
}

// The calling thread's error information, taken out of its slot.
ComPtr<IErrorInfo> TakeError() {
    ComPtr<IErrorInfo> info;
    const HRESULT result = GetErrorInfo(0, info.Receive());
    // S_FALSE is the answer of an empty slot, so result and pointer have to agree.
    EXPECT_EQ(result, info ? S_OK : S_FALSE);
    return info;
}

TEST(ErrorInfo, CarriesWhatWasSet) {
    const ComPtr<IErrorInfo> info = MakeError(OLESTR("Not Enough memory"));
    ASSERT_TRUE(info);
    ScopedBstr source;
    ScopedBstr description;
    ScopedBstr help_file;
    // Starts with non-zero fields, so that equality with GUID_NULL proves GetGUID wrote to it.
    GUID guid{1, 2, 3, {4}};
    EXPECT_EQ(info->GetSource(source.Receive()), S_OK);
    EXPECT_EQ(info->GetDescription(description.Receive()), S_OK);
    EXPECT_EQ(info->GetHelpFile(help_file.Receive()), S_OK);
    EXPECT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_EQ(source.ToU16String(), u"JAI.TavrinJAI.1");
    EXPECT_EQ(description.ToU16String(), u"Not Enough memory");
    EXPECT_TRUE(help_file.ToU16String().empty());
    EXPECT_TRUE(IsEqualGUID(guid, GUID_NULL));
}

TEST(ErrorInfo, GetHandsTheObjectOverAndEmptiesTheSlot) {
    const ComPtr<IErrorInfo> info = MakeError(OLESTR("overrun"));
    ASSERT_EQ(SetErrorInfo(0, info.Get()), S_OK);
    // The object stays alive through info after the temporary holder is gone; the second call then
    // finds the slot empty.
    EXPECT_EQ(TakeError().Get(), info.Get());
    EXPECT_FALSE(TakeError());
}

TEST(ErrorInfo, EachThreadHasItsOwnSlot) {
    const ComPtr<IErrorInfo> mine = MakeError(OLESTR("set on the test thread"));
    ASSERT_EQ(SetErrorInfo(0, mine.Get()), S_OK);

    bool other_saw_any = true;
    std::thread other([&other_saw_any] {
        other_saw_any = static_cast<bool>(TakeError());
        const ComPtr<IErrorInfo> theirs = MakeError(OLESTR("set on another thread"));
        SetErrorInfo(0, theirs.Get());
    });
    // The join comes before the checks: it makes other_saw_any readable here and ensures the other
    // thread has already set its own error.
    other.join();

    EXPECT_FALSE(other_saw_any);
    EXPECT_EQ(TakeError().Get(), mine.Get());
}

// Counts its references; the test owns it.
class CountedErrorInfo final : public IErrorInfo {
public:
    // Refuses every interface, so no reference is added here and the counts below come from AddRef
    // and Release alone.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE GetGUID(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD*) override { return E_NOTIMPL; }

    std::atomic<ULONG> references{0};
};

TEST(ErrorInfo, SlotHoldsOneReferenceAndDropsItWhenReplacedOrWhenItsThreadEnds) {
    CountedErrorInfo first;
    CountedErrorInfo second;
    ASSERT_EQ(SetErrorInfo(0, &first), S_OK);
    // The test itself holds no counted reference, so this one belongs to the slot.
    EXPECT_EQ(first.references, 1u);
    ASSERT_EQ(SetErrorInfo(0, &second), S_OK);
    EXPECT_EQ(first.references, 0u);
    ASSERT_EQ(SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(second.references, 0u);

    CountedErrorInfo left_behind;
    // The thread ends without clearing its slot; once join returns, the reference must have been
    // dropped.
    std::thread([&left_behind] { SetErrorInfo(0, &left_behind); }).join();
    EXPECT_EQ(left_behind.references, 0u);
}

}  // namespace
