#include "grabber/tavrin_jai_co_class.h"

#include <atomic>
#include <string_view>

#include "com/com_ptr.h"
#include "com/wide_string.h"
#include "grabber/grabber_texts.h"
#include "platform/text.h"

namespace {

// A new error-information object, or null when none can be made.
tvn::com::ComPtr<IErrorInfo> MakeErrorInfo(const char* text, REFIID iid) {
    tvn::com::ComPtr<ICreateErrorInfo> creator;
    if (FAILED(CreateErrorInfo(creator.Receive())) || !creator) return {};
    // The setters take writable strings.
    tvn::com::OleString source = CTavrinJAICoClass::ProgId();
    tvn::com::OleString description = tvn::com::ToOleString(
        tvn::platform::AnsiToUtf16(text ? std::string_view(text) : std::string_view()));
    creator->SetGUID(iid);
    creator->SetSource(source.data());
    creator->SetDescription(description.data());
    tvn::com::ComPtr<IErrorInfo> info;
    creator.As(IID_IErrorInfo, &info);
    return info;
}

// The "overrun" report, made once per process: the waiting methods report it on every wait,
// and a fresh object each time would cost the grab loop heap allocations per frame. Nothing
// changes the object once it is made, so every thread may hand it to its host.
class SharedErrorInfo {
public:
    explicit SharedErrorInfo(const char* text) : text_(text) {}
    ~SharedErrorInfo() {
        if (IErrorInfo* info = info_.exchange(nullptr)) info->Release();
    }
    SharedErrorInfo(const SharedErrorInfo&) = delete;
    SharedErrorInfo& operator=(const SharedErrorInfo&) = delete;

    // Null while the object cannot be made; a later call tries again.
    IErrorInfo* Get() {
        if (IErrorInfo* info = info_.load(std::memory_order_acquire)) return info;
        IErrorInfo* made = MakeErrorInfo(text_, GUID_NULL).Detach();
        if (!made) return nullptr;
        IErrorInfo* published = nullptr;
        if (info_.compare_exchange_strong(published, made, std::memory_order_acq_rel)) {
            return made;
        }
        made->Release();  // another thread was first
        return published;
    }

private:
    const char* const text_;
    std::atomic<IErrorInfo*> info_{nullptr};
};

}  // namespace

HRESULT CTavrinJAICoClass::Error(const char* text, REFIID iid, HRESULT result) {
    if (const auto info = MakeErrorInfo(text, iid)) SetErrorInfo(0, info.Get());
    return result != 0 ? result : DISP_E_EXCEPTION;
}

HRESULT CTavrinJAICoClass::ReportOverrun() {
    static SharedErrorInfo overrun(tvn::grabber::texts::kOverrun);
    if (IErrorInfo* info = overrun.Get()) SetErrorInfo(0, info);
    return S_FALSE;
}
