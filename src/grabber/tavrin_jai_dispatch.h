#pragma once

#include "com/com.h"
#include "host/tavrin_jai.h"

// The IDispatch part of the dual interface ITavrinJAI. On Windows it is answered from the
// registered type library JAILib 1.0 (one type info, the interface's); where there is no type
// library runtime it offers no type information. The interface has no members of its own, so
// nothing can be named or invoked on either system.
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
