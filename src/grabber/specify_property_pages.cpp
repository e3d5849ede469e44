/*
 * Answers a request for the grabber's property pages with a newly allocated array of class
 * identifiers.
 */
#include "grabber/specify_property_pages.h"

#include <algorithm>
#include <array>

#include "host/identifiers.h"

HRESULT CSpecifyPropertyPages::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    static constexpr std::array<CLSID, 2> kPages{CLSID_TavrinPropertyPage1,
                                                 CLSID_TavrinPropertyPage2};
    // Room for both identifiers, 2 * 16 = 32 bytes, from the COM allocator, because the caller
    // releases the array with CoTaskMemFree.
    auto* list = static_cast<GUID*>(CoTaskMemAlloc(sizeof(kPages)));
    if (!list) {
        pages->cElems = 0;
        pages->pElems = nullptr;
        return E_OUTOFMEMORY;
    }
    std::copy(kPages.begin(), kPages.end(), list);
    pages->cElems = static_cast<ULONG>(kPages.size());
    pages->pElems = list;
    return S_OK;
}
