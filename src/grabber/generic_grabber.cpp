// ITavrinGenericGrabber of the grabber object: each method forwards to one operation of the
// camera card.

#include <array>
#include <cstdint>
#include <memory>

#include "com/com_ptr.h"
#include "com/wide_string.h"
#include "grabber/error_convention.h"
#include "grabber/grabber_texts.h"
#include "grabber/tavrin_jai.h"
#include "platform/debug_output.h"

using tvn::grabber::CallWithErrorConvention;
using tvn::grabber::UnexpectedExceptionResult;

HRESULT CTavrinJAI::Load(BSTR registry_path) {
    // A second card would leave the host's pointers into the first one dangling.
    if (card_) return E_UNEXPECTED;
    tvn::platform::DebugOutput(tvn::grabber::texts::kLoading);
    // The card's constructor opens a camera; when it cannot, the object stays without a card.
    const auto load = [&] {
        AttachCard(std::make_unique<CJAICard>(tvn::com::ToU16String(registry_path)));
    };
#if defined(__MINGW32__)
    // A C++ exception cannot leave a DLL that links its compiler runtime statically: it would
    // end the host's process. The host receives the card's text as error information instead.
    return CallWithErrorConvention(load);
#else
    // The text the card throws passes on to the caller; nothing else does.
    try {
        load();
    } catch (const char*) {
        throw;
    } catch (...) {
        return UnexpectedExceptionResult();
    }
    return S_OK;
#endif
}

HRESULT CTavrinJAI::ShowPropertyPages(HWND parent, LONG mode) {
    tvn::com::ComPtr<IUnknown> self;
    QueryInterface(IID_IUnknown, reinterpret_cast<void**>(self.Receive()));
    IUnknown* objects[] = {self.Get()};
    std::array<CLSID, 3> all_pages{CLSID_TavrinFramePage, CLSID_TavrinPropertyPage2,
                                   CLSID_TavrinPropertyPage1};
    std::array<CLSID, 1> grabber_page{CLSID_TavrinPropertyPage1};
    const bool all = mode == 0;
    // Modal: returns when the user closes the frame. A frame that cannot be shown is ignored.
    OleCreatePropertyFrame(parent, 0, 0, tvn::grabber::texts::kPropertyFrameCaption, 1, objects,
                           static_cast<ULONG>(all ? all_pages.size() : grabber_page.size()),
                           all ? all_pages.data() : grabber_page.data(), 0, 0, nullptr);
    return S_OK;
}

HRESULT CTavrinJAI::AllocateBuffers(SHORT count) {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->AllocateBuffers(count); });
}

HRESULT CTavrinJAI::ReallocateBuffers() {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->ReallocateBuffers(); });
}

HRESULT CTavrinJAI::DeleteCurrentImage() {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->DeleteCurrentImage(); });
}

HRESULT CTavrinJAI::FreeBuffers() {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->FreeBuffers(); });
}

HRESULT CTavrinJAI::ReleaseCurrentImage() {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->ReleaseCurrentImage(); });
}

HRESULT CTavrinJAI::ReleaseAllImages() {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->ReleaseAllImages(); });
}

HRESULT CTavrinJAI::GetBufferCount(SHORT* count) {
    if (count == nullptr) return E_POINTER;
    if (!card_) return E_FAIL;
    int32_t buffers = 0;
    const HRESULT result = CallWithErrorConvention([&] { buffers = card_->GetBufferCount(); });
    // The host's count is 16 bits wide: it receives the lower 16 bits.
    if (result == S_OK) *count = static_cast<SHORT>(static_cast<uint16_t>(buffers));
    return result;
}

HRESULT CTavrinJAI::QueueNextBuffer() {
    if (!card_) return E_FAIL;
    bool waited = false;
    const HRESULT result = CallWithErrorConvention([&] { waited = card_->QueueNextBuffer(); });
    if (result != S_OK) return result;
    // The card reports a wait only when it queued a buffer after it.
    return waited ? ReportOverrun() : S_OK;
}

HRESULT CTavrinJAI::GetNextImage(ImageHeader** image) {
    if (image == nullptr) return E_POINTER;
    if (!card_) return E_FAIL;
    bool waited = false;
    ImageHeader* next = nullptr;
    try {
        for (;;) {
            const uint32_t wakes = reader_wakes_.load();
            bool waited_now = false;
            next = card_->GetNextImage(waited_now);
            waited = waited || waited_now;
            // A wait also ends without an image when the stream thread signals a commit whose
            // image the reader has already taken. Only a wait that WakeReader ended comes back
            // empty, so that a null image tells the host that it was woken.
            if (next || !waited_now || reader_wakes_.load() != wakes) break;
        }
    } catch (...) {
        return UnexpectedExceptionResult();
    }
    *image = next;
    // A read that a wake-up ended with nothing filled is an overrun even when the wake-up came
    // before the call: S_OK always carries an image.
    return waited || next == nullptr ? ReportOverrun() : S_OK;
}

HRESULT CTavrinJAI::StartGrab() {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->StartGrab(); });
}

HRESULT CTavrinJAI::StopGrab() {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->StopGrab(); });
}

HRESULT CTavrinJAI::WakeGrabber() {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->WakeGrabber(); });
}

HRESULT CTavrinJAI::WakeReader() {
    if (!card_) return E_FAIL;
    // Counted before the event is set, so that the woken reader sees it.
    reader_wakes_.fetch_add(1);
    return CallWithErrorConvention([&] { card_->WakeReader(); });
}
