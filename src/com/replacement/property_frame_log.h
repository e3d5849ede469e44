#pragma once

// What OleCreatePropertyFrame was asked to show, for tests and tools of the builds without a
// window system.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/replacement/property_pages.h"

namespace tvn::com {

struct PropertyFrameRequest {
    HWND owner = nullptr;
    UINT x = 0;
    UINT y = 0;
    std::u16string caption;
    // The objects as passed; the frame holds no reference once the call has returned, so these
    // serve for comparison only.
    std::vector<IUnknown*> objects;
    std::vector<CLSID> pages;
    LCID locale = 0;
};

// The latest request of this process, if there was one.
TVNCOM_API std::optional<PropertyFrameRequest> LastPropertyFrameRequest();
// The number of requests this process has made.
TVNCOM_API uint64_t PropertyFrameRequestCount();

}  // namespace tvn::com
