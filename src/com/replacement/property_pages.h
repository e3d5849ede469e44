#pragma once

// Property pages: the object's page list and the modal frame that shows pages for objects.

#include "com/replacement/unknown.h"

// A counted array of identifiers in task memory; the receiver frees pElems with CoTaskMemFree.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

struct ISpecifyPropertyPages : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

// There is no window system: the request is recorded (com/replacement/property_frame_log.h) and
// written to the debug output, and the call returns S_OK at once, as if the user had closed the
// frame.
extern "C" TVNCOM_API HRESULT STDAPICALLTYPE OleCreatePropertyFrame(
    HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG object_count, LPUNKNOWN* objects,
    ULONG page_count, LPCLSID pages, LCID locale, DWORD reserved, LPVOID reserved_data);
