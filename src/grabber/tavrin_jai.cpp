#include "grabber/tavrin_jai.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

namespace {

// One entry of the interface map: the identifier and the object's pointer for it.
struct InterfaceEntry {
    // The address of an identifier constant; the lookup compares the values, not the addresses.
    const IID* iid;
    IUnknown* (*find)(CTavrinJAI& grabber);
};

template <typename Interface>
IUnknown* Find(CTavrinJAI& grabber) {
    // The object has several IUnknown bases, so a direct conversion to IUnknown would be
    // ambiguous. Going through Interface selects the base whose method table the client expects.
    return static_cast<Interface*>(&grabber);
}

IUnknown* FindDispatch(CTavrinJAI& grabber) {
    return static_cast<IDispatch*>(static_cast<ITavrinJAI*>(&grabber));
}

// Searched from the top; the host relies on the order only through the first entry, which
// also answers for IUnknown.
constexpr InterfaceEntry kInterfaceMap[] = {
    {&IID_ITavrinJAI, &Find<ITavrinJAI>},
    {&IID_IDispatch, &FindDispatch},
    {&IID_ISupportErrorInfo, &Find<ISupportErrorInfo>},
    {&IID_ISpecifyPropertyPages, &Find<ISpecifyPropertyPages>},
    {&IID_ITavrinGenericGrabber, &Find<ITavrinGenericGrabber>},
    {&IID_ITavrinImageProp, &Find<ITavrinImageProp>},
    {&IID_ITavrinBufferUsageProp, &Find<ITavrinBufferUsageProp>},
    {&IID_ITavrinTimeSourceProp, &Find<ITavrinTimeSourceProp>},
    {&IID_ITavrinAdjustment, &Find<ITavrinAdjustment>},
    {&IID_ITavrinSettingsProp, &Find<ITavrinSettingsProp>},
    {&IID_ITavrinAdvanceSettingsProp, &Find<ITavrinAdvanceSettingsProp>},
    {&IID_ITavrinInputSupport, &Find<ITavrinInputSupport>},
    {&IID_ITavrinGrabberInput, &Find<ITavrinGrabberInput>},
};

}  // namespace

CTavrinJAI::CTavrinJAI(IUnknown* outer) : CObjectRoot(outer) {}

HRESULT CTavrinJAI::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // An outer object must receive the inner unknown, since every other interface sends its
    // reference calls back to the outer object.
    if (outer && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    auto* grabber = new (std::nothrow) CTavrinJAI(outer);
    if (!grabber) return E_OUTOFMEMORY;
    // A reference of the creation's own, so that the object ends again when the query fails.
    grabber->InternalAddRef();
    // InternalQueryInterface would answer IID_IUnknown with the first map entry, which delegates
    // to the outer object, so an aggregated object is queried through inner_unknown_.
    const HRESULT result = outer ? grabber->inner_unknown_.QueryInterface(iid, object)
                                 : grabber->InternalQueryInterface(iid, object);
    // Without an outer object the count goes 1, 2 on a successful query, then back to 1 here. When
    // the query fails it goes from 1 to 0 and the object deletes itself, so grabber must not be
    // used after this line.
    grabber->InternalRelease();
    return result;
}

HRESULT CTavrinJAI::InternalQueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    const auto* entry = std::begin(kInterfaceMap);
    if (!IsEqualIID(iid, IID_IUnknown)) {
        entry = std::find_if(std::begin(kInterfaceMap), std::end(kInterfaceMap),
                             [&iid](const InterfaceEntry& e) { return IsEqualIID(iid, *e.iid); });
        if (entry == std::end(kInterfaceMap)) return E_NOINTERFACE;
    }
    IUnknown* found = entry->find(*this);
    // Counted through the interface handed out, so in an aggregated object the reference lands on
    // the outer object, where the client's Release will go too.
    found->AddRef();
    *object = found;
    return S_OK;
}

ULONG CTavrinJAI::InternalRelease() {
    const LONG count = InternalDecrement();
    if (count == 0) delete this;
    // Only the local count may be used here, as the object may already be deleted.
    return static_cast<ULONG>(count);
}

HRESULT CTavrinJAI::QueryInterface(REFIID iid, void** object) {
    if (IUnknown* outer = OuterUnknown()) return outer->QueryInterface(iid, object);
    return InternalQueryInterface(iid, object);
}

ULONG CTavrinJAI::AddRef() {
    if (IUnknown* outer = OuterUnknown()) return outer->AddRef();
    return InternalAddRef();
}

ULONG CTavrinJAI::Release() {
    if (IUnknown* outer = OuterUnknown()) return outer->Release();
    return InternalRelease();
}

HRESULT CTavrinJAI::CInnerUnknown::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown)) {
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    return owner_.InternalQueryInterface(iid, object);
}

HRESULT CTavrinJAI::InterfaceSupportsErrorInfo(REFIID iid) {
    return IsEqualIID(iid, IID_ITavrinJAI) ? S_OK : S_FALSE;
}

void CTavrinJAI::AttachCard(std::unique_ptr<CJAICard> card) {
    card_ = std::move(card);
    CAdjustmentSupportInterface::SetAdjustmentSupport(card_.get());
    CSettingInterface::SetSettingsStruct(card_.get());
    CAdvanceSettingsInterface::SetAdvanceSettingsStruct(card_.get());
    CTimeSourceInterface::SetTimeSources(card_ ? &card_->time_sources() : nullptr);
}
