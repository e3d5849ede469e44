/*
 * Checks the COM face of a grabber object: which interfaces it answers, how references are
 * counted, which property pages it offers, and what its lifetime does to the camera and the module
 * lock count. The fixture's unknown_ holds the one reference to the object, while grabber_ is a
 * plain pointer to it, usable just as long as that reference lasts. Camera effects are read from
 * the simulator's call counters. The aggregation test uses no fixture and builds its object inside
 * an outer one on the stack.
 */
#include <gtest/gtest.h>

#include <vector>

#include "grabber/module_lock.h"
#include "grabber_test_fixture.h"
#include "host/host_interfaces.h"
#include "platform/debug_output.h"

#if !defined(_WIN32)
#include "com/replacement/property_frame_log.h"
#endif

namespace tvn::grabber_test {
namespace {

// Every interface of the map, with the object's pointer that must answer it.
struct MapEntry {
    const IID* iid;
    void* (*expected)(CTavrinJAI& grabber);
};

// The cast moves the pointer to the Interface part of the object. With several interface bases
// these parts lie at different addresses, so the conversion to void* must come after the cast.
template <typename Interface>
void* As(CTavrinJAI& grabber) {
    return static_cast<Interface*>(&grabber);
}

const MapEntry kMap[] = {
    {&IID_ITavrinJAI, &As<ITavrinJAI>},
    {&IID_IDispatch,
     [](CTavrinJAI& g) -> void* { return static_cast<IDispatch*>(static_cast<ITavrinJAI*>(&g)); }},
    {&IID_ISupportErrorInfo, &As<ISupportErrorInfo>},
    {&IID_ISpecifyPropertyPages, &As<ISpecifyPropertyPages>},
    {&IID_ITavrinGenericGrabber, &As<ITavrinGenericGrabber>},
    {&IID_ITavrinImageProp, &As<ITavrinImageProp>},
    {&IID_ITavrinBufferUsageProp, &As<ITavrinBufferUsageProp>},
    {&IID_ITavrinTimeSourceProp, &As<ITavrinTimeSourceProp>},
    {&IID_ITavrinAdjustment, &As<ITavrinAdjustment>},
    {&IID_ITavrinSettingsProp, &As<ITavrinSettingsProp>},
    {&IID_ITavrinAdvanceSettingsProp, &As<ITavrinAdvanceSettingsProp>},
    {&IID_ITavrinInputSupport, &As<ITavrinInputSupport>},
    {&IID_ITavrinGrabberInput, &As<ITavrinGrabberInput>},
};

using GrabberObjectTest = GrabberTest;

TEST_F(GrabberObjectTest, EveryMapEntryAnswersWithItsInterfaceAndCountsTheReference) {
    for (const MapEntry& entry : kMap) {
        void* found = nullptr;
        ASSERT_EQ(unknown_->QueryInterface(*entry.iid, &found), S_OK);
        EXPECT_EQ(found, entry.expected(*grabber_));
        // One reference held by the test, one by the query.
        EXPECT_EQ(static_cast<IUnknown*>(found)->Release(), 1u);
    }
}

// COM identity: a query for IUnknown must give the same pointer whichever interface it starts
// from, because clients compare those pointers to tell objects apart.
TEST_F(GrabberObjectTest, IUnknownIsTheFirstEntryFromEveryInterface) {
    for (const MapEntry& entry : kMap) {
        void* found = nullptr;
        ASSERT_EQ(unknown_->QueryInterface(*entry.iid, &found), S_OK);
        const auto held = com::ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(found));
        void* identity = nullptr;
        ASSERT_EQ(held->QueryInterface(IID_IUnknown, &identity), S_OK);
        // The object inherits IUnknown once per interface, so a direct cast would be ambiguous;
        // ITavrinJAI's copy is the one expected.
        EXPECT_EQ(identity, static_cast<void*>(static_cast<ITavrinJAI*>(grabber_)));
        static_cast<IUnknown*>(identity)->Release();
    }
}

TEST_F(GrabberObjectTest, UnknownInterfaceAndNullOutArgument) {
    const IID other{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Starts non-null, so the null check below proves that a failed query clears the pointer.
    void* found = &found;
    EXPECT_EQ(unknown_->QueryInterface(other, &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(unknown_->QueryInterface(IID_IClassFactory, &found), E_NOINTERFACE);
    EXPECT_EQ(unknown_->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(GrabberObjectTest, OnlyTheDualInterfaceSupportsErrorInfo) {
    EXPECT_EQ(grabber_->InterfaceSupportsErrorInfo(IID_ITavrinJAI), S_OK);
    for (const IID* iid : {&IID_ITavrinGenericGrabber, &IID_ITavrinImageProp, &IID_IUnknown,
                           &IID_IDispatch, &IID_ITavrinSettingsProp}) {
        // S_FALSE is also a success code, so the exact value is compared; SUCCEEDED would accept
        // both answers.
        EXPECT_EQ(grabber_->InterfaceSupportsErrorInfo(*iid), S_FALSE);
    }
}

TEST_F(GrabberObjectTest, GetPagesListsTheTwoPagesInTaskMemory) {
    EXPECT_EQ(grabber_->GetPages(nullptr), E_POINTER);
    CAUUID pages{};
    ASSERT_EQ(grabber_->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_EQ(pages.pElems[0], CLSID_TavrinPropertyPage1);
    EXPECT_EQ(pages.pElems[1], CLSID_TavrinPropertyPage2);
    // GetPages hands the array to the caller, who must free it with the task allocator.
    CoTaskMemFree(pages.pElems);
}

#if !defined(_WIN32)
TEST_F(GrabberObjectTest, PropertyFrameShowsThreePagesForModeZeroAndOneOtherwise) {
    struct Case {
        LONG mode;
        std::vector<CLSID> pages;
    };
    // A negative mode is included to show that zero is the special value, not the start of a
    // range.
    const Case cases[] = {
        {0, {CLSID_TavrinFramePage, CLSID_TavrinPropertyPage2, CLSID_TavrinPropertyPage1}},
        {1, {CLSID_TavrinPropertyPage1}},
        {-7, {CLSID_TavrinPropertyPage1}},
    };
    for (const Case& c : cases) {
        // The counter keeps running across calls, so each case checks for a rise of exactly one
        // before it reads the last request.
        const uint64_t before = com::PropertyFrameRequestCount();
        EXPECT_EQ(grabber_->ShowPropertyPages(nullptr, c.mode), S_OK);
        ASSERT_EQ(com::PropertyFrameRequestCount(), before + 1);
        const auto request = com::LastPropertyFrameRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->caption, u"Grabber");
        EXPECT_EQ(request->x, 0u);
        EXPECT_EQ(request->y, 0u);
        EXPECT_EQ(request->locale, 0u);
        ASSERT_EQ(request->objects.size(), 1u);
        EXPECT_EQ(request->objects[0], unknown_.Get());
        EXPECT_EQ(request->pages, c.pages) << "mode " << c.mode;
    }
    // The frame's reference to the object is given back.
    EXPECT_EQ(unknown_->AddRef(), 2u);
    EXPECT_EQ(unknown_->Release(), 1u);
}
#endif

TEST_F(GrabberObjectTest, ReleasingAnUnloadedGrabberTouchesNoCamera) {
    sim::Control::ResetCalls();
    // Drops the last reference, which destroys the object; grabber_ must not be used from here on.
    unknown_.Reset();
    for (const char* function : {"J_Factory_Open", "J_Factory_Close", "J_Camera_Open",
                                 "J_Camera_Close", "J_Camera_GetNodeByName"}) {
        EXPECT_EQ(sim::Control::Calls(function), 0u) << function;
    }
}

TEST_F(GrabberObjectTest, ReleasingALoadedGrabberClosesItsCamera) {
    platform::DebugCapture capture;
    ASSERT_EQ(Load(), S_OK);
    EXPECT_TRUE(capture.Contains("JAI - Loading JAI"));
    ASSERT_NE(grabber_->card(), nullptr);
    const uint64_t closed = sim::Control::Calls("J_Camera_Close");
    unknown_.Reset();
    EXPECT_EQ(sim::Control::Calls("J_Camera_Close"), closed + 1);
}

TEST_F(GrabberObjectTest, EveryLiveGrabberHoldsOneModuleLock) {
    // The fixture's grabber is already counted here. If this reads 1, the checks below expect 2,
    // then 1, then 0.
    const LONG with_one = ModuleLockCount();
    void* second = nullptr;
    ASSERT_EQ(CTavrinJAI::CreateInstance(nullptr, IID_ITavrinGenericGrabber, &second), S_OK);
    EXPECT_EQ(ModuleLockCount(), with_one + 1);
    static_cast<IUnknown*>(second)->Release();
    EXPECT_EQ(ModuleLockCount(), with_one);
    unknown_.Reset();
    EXPECT_EQ(ModuleLockCount(), with_one - 1);
}

TEST_F(GrabberObjectTest, ASecondLoadKeepsTheFirstCard) {
    ASSERT_EQ(Load(), S_OK);
    CJAICard* const first = grabber_->card();
    const uint64_t opened = sim::Control::Calls("J_Camera_Open");
    // The refused call must leave the loaded state alone: same card pointer and no further camera
    // open.
    EXPECT_EQ(Load(), E_UNEXPECTED);
    EXPECT_EQ(grabber_->card(), first);
    EXPECT_EQ(sim::Control::Calls("J_Camera_Open"), opened);
}

// An outer object that counts the references its inner object gives it.
class OuterObject final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        // IUnknown must answer with the outer object itself, as the aggregate has one identity.
        // Everything else goes to the inner unknown, whose other interfaces count on this object.
        if (IsEqualIID(iid, IID_IUnknown)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    // Reaching zero deletes nothing, since the test keeps this object on the stack.
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }

    int references = 1;
    com::ComPtr<IUnknown> inner;
};

TEST(GrabberAggregationTest, InnerUnknownOwnsTheObjectAndInterfacesDelegateToTheOuter) {
    OuterObject outer;
    void* object = nullptr;
    // Under aggregation the first request must be for IUnknown, the only pointer that controls the
    // inner object's own lifetime.
    EXPECT_EQ(CTavrinJAI::CreateInstance(&outer, IID_ITavrinGenericGrabber, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    const LONG locks = ModuleLockCount();
    ASSERT_EQ(CTavrinJAI::CreateInstance(&outer, IID_IUnknown, &object), S_OK);
    outer.inner = com::ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object));
    EXPECT_EQ(ModuleLockCount(), locks + 1);
    // Creation leaves no counted reference on the outer; one would form a cycle that keeps both
    // alive.
    EXPECT_EQ(outer.references, 1);

    // The inner unknown answers IUnknown with itself; other interfaces count on the outer.
    void* inner_identity = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, &inner_identity), S_OK);
    EXPECT_EQ(inner_identity, outer.inner.Get());
    EXPECT_EQ(static_cast<IUnknown*>(inner_identity)->Release(), 1u);

    void* grabbing = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_ITavrinGenericGrabber, &grabbing), S_OK);
    EXPECT_EQ(outer.references, 2);
    auto* grabber = static_cast<ITavrinGenericGrabber*>(grabbing);
    void* identity = nullptr;
    // The interface passes the query to the outer, which answers with itself and rises to 3.
    ASSERT_EQ(grabber->QueryInterface(IID_IUnknown, &identity), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    EXPECT_EQ(outer.references, 3);
    // Gives back identity, then the interface: 3 to 2 to 1.
    outer.Release();
    grabber->Release();
    EXPECT_EQ(outer.references, 1);

    outer.inner.Reset();
    EXPECT_EQ(ModuleLockCount(), locks);
}

}  // namespace
}  // namespace tvn::grabber_test
