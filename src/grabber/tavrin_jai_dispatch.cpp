#include "grabber/tavrin_jai_dispatch.h"

HRESULT CTavrinJAIDispatch::GetTypeInfoCount(UINT* count) {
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
    for (UINT i = 0; i < count; ++i) ids[i] = -1;  // DISPID_UNKNOWN
    return DISP_E_UNKNOWNNAME;
}

HRESULT CTavrinJAIDispatch::Invoke(DISPID /*member*/, REFIID /*iid*/, LCID /*locale*/,
                                   WORD /*flags*/, DISPPARAMS* /*parameters*/, VARIANT* /*result*/,
                                   EXCEPINFO* /*exception*/, UINT* /*argument_error*/) {
    return DISP_E_MEMBERNOTFOUND;
}
