#pragma once

#include "com/com.h"
#include "host/tavrin_jai.h"

// The IDispatch part of the dual interface ITavrinJAI. The interface has no members of its own,
// so there is nothing to name or invoke; no type information is offered.
class CTavrinJAIDispatch : public ITavrinJAI {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** type_info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argument_error) override;

protected:
    CTavrinJAIDispatch() = default;
    ~CTavrinJAIDispatch() = default;
};
