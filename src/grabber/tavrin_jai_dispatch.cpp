#include "grabber/tavrin_jai_dispatch.h"

#include "com/com_ptr.h"
#include "host/identifiers.h"

#if defined(_WIN32)

namespace {

// ITavrinJAI's description in the registered type library JAILib 1.0; the library's locale is
// English (0x409), whatever locale the caller names.
HRESULT LoadTypeInfo(ITypeInfo** type_info) {
    *type_info = nullptr;
    tvn::com::ComPtr<ITypeLib> library;
    const HRESULT result = LoadRegTypeLib(LIBID_JAILib, 1, 0, 0x409, library.Receive());
    // An unregistered library ends here, and its failure code becomes the result of GetTypeInfo,
    // GetIDsOfNames or Invoke.
    if (FAILED(result)) return result;
    return library->GetTypeInfoOfGuid(IID_ITavrinJAI, type_info);
}

}  // namespace

HRESULT CTavrinJAIDispatch::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT CTavrinJAIDispatch::GetTypeInfo(UINT index, LCID /*locale*/, ITypeInfo** type_info) {
    if (!type_info) return E_POINTER;
    *type_info = nullptr;
    // GetTypeInfoCount reports 1, so index 0 is the only valid one.
    if (index != 0) return DISP_E_BADINDEX;
    return LoadTypeInfo(type_info);
}

HRESULT CTavrinJAIDispatch::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID /*locale*/,
                                          DISPID* ids) {
    if (!ids) return E_POINTER;
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    tvn::com::ComPtr<ITypeInfo> type_info;
    const HRESULT result = LoadTypeInfo(type_info.Receive());
    if (FAILED(result)) return result;
    return type_info->GetIDsOfNames(names, count, ids);
}

HRESULT CTavrinJAIDispatch::Invoke(DISPID member, REFIID iid, LCID /*locale*/, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument_error) {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    tvn::com::ComPtr<ITypeInfo> type_info;
    const HRESULT loaded = LoadTypeInfo(type_info.Receive());
    if (FAILED(loaded)) return loaded;
    // The type info calls through the method table of the interface it describes, so it needs the
    // ITavrinJAI pointer, not that of another base.
    return type_info->Invoke(static_cast<ITavrinJAI*>(this), member, flags, parameters, result,
                             exception, argument_error);
}

#else

// No type library runtime: no type information, and no member to name or invoke.

HRESULT CTavrinJAIDispatch::GetTypeInfoCount(UINT* count) {
    // A count of 0 tells clients not to ask for type information, in agreement with E_NOTIMPL from
    // GetTypeInfo below.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CTavrinJAIDispatch::GetTypeInfo(UINT /*index*/, LCID /*locale*/, ITypeInfo** type_info) {
    if (!type_info) return E_POINTER;
    *type_info = nullptr;
    return E_NOTIMPL;
}

HRESULT CTavrinJAIDispatch::GetIDsOfNames(REFIID /*iid*/, LPOLESTR* /*names*/, UINT count,
                                          LCID /*locale*/, DISPID* ids) {
    if (!ids) return E_POINTER;
    // Every requested name gets an identifier, so a count of 3 writes -1 three times. A count of 0
    // writes nothing and still returns DISP_E_UNKNOWNNAME.
    for (UINT i = 0; i < count; ++i) ids[i] = -1;  // DISPID_UNKNOWN
    return DISP_E_UNKNOWNNAME;
}

HRESULT CTavrinJAIDispatch::Invoke(DISPID /*member*/, REFIID /*iid*/, LCID /*locale*/,
                                   WORD /*flags*/, DISPPARAMS* /*parameters*/, VARIANT* /*result*/,
                                   EXCEPINFO* /*exception*/, UINT* /*argument_error*/) {
    return DISP_E_MEMBERNOTFOUND;
}

#endif
