/*
 * Acts as the property frame by keeping a record of the call. OleCreatePropertyFrame checks its
 * arrays, copies the arguments into a request, writes a one-line description to the debug output
 * and stores the request with a running count. The two query functions read that state under the
 * same mutex, so they may run on another thread than the call.
 */
#include <mutex>
#include <string>
#include <utility>

#include "com/guid_text.h"
#include "com/replacement/property_frame_log.h"
#include "com/wide_string.h"
#include "platform/debug_output.h"
#include "platform/text.h"

namespace tvn::com {
namespace {

struct FrameLog {
    std::mutex mutex;
    std::optional<PropertyFrameRequest> last;
    uint64_t count = 0;
};

// Built on first use, which the language makes thread-safe, so a call during static initialisation
// finds it ready.
FrameLog& Log() {
    static FrameLog log;
    return log;
}

std::string Describe(const PropertyFrameRequest& request) {
    std::string line = "OleCreatePropertyFrame \"" + platform::Utf16ToUtf8(request.caption) +
                       "\": " + std::to_string(request.objects.size()) + " object(s), pages";
    for (const CLSID& page : request.pages) line += " " + GuidToString(page);
    return line;
}

}  // namespace

std::optional<PropertyFrameRequest> LastPropertyFrameRequest() {
    // The result is copied before the lock is released, so later calls don't change what the
    // caller holds.
    const std::lock_guard lock(Log().mutex);
    return Log().last;
}

uint64_t PropertyFrameRequestCount() {
    const std::lock_guard lock(Log().mutex);
    return Log().count;
}

}  // namespace tvn::com

extern "C" HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption,
                                          ULONG object_count, LPUNKNOWN* objects, ULONG page_count,
                                          LPCLSID pages, LCID locale, DWORD /*reserved*/,
                                          LPVOID /*reserved_data*/) {
    // A null array is accepted only with a count of zero, where the assign calls below copy an
    // empty range.
    if ((object_count > 0 && !objects) || (page_count > 0 && !pages)) return E_INVALIDARG;
    tvn::com::PropertyFrameRequest request;
    request.owner = owner;
    request.x = x;
    request.y = y;
    request.caption = tvn::com::ToU16String(caption);
    request.objects.assign(objects, objects + object_count);
    request.pages.assign(pages, pages + page_count);
    request.locale = locale;
    // Described before the move below empties the request, and before the lock is taken.
    tvn::platform::DebugOutput(tvn::com::Describe(request));

    tvn::com::FrameLog& log = tvn::com::Log();
    const std::lock_guard lock(log.mutex);
    log.last = std::move(request);
    ++log.count;
    return S_OK;
}
