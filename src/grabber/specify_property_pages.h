#pragma once

#include "com/com.h"

// The property pages the grabber lists to the host. The page classes live in the host; they
// reach the grabber through its interfaces.
class CSpecifyPropertyPages : public ISpecifyPropertyPages {
public:
    // The two pages, in task memory that the caller frees.
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;

protected:
    CSpecifyPropertyPages() = default;
    ~CSpecifyPropertyPages() = default;
};
