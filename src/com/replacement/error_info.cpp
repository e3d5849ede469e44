/*
 * Implements error information as one reference-counted object with two faces, plus a slot for
 * each thread. A caller creates the object, fills it through ICreateErrorInfo, asks it for
 * IErrorInfo and places that in the slot with SetErrorInfo. GetErrorInfo on the same thread then
 * takes it out again, so each stored error is delivered once.
 */
#include "com/replacement/error_info.h"

#include <atomic>
#include <new>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"

namespace {

// One error information object, written through ICreateErrorInfo and read through IErrorInfo.
// Its fields are not locked: like every COM object of this system it is used by one thread at a
// time; only its reference count may be touched by several.
class ErrorInfo final : public IErrorInfo, public ICreateErrorInfo {
public:
    ErrorInfo() = default;
    ErrorInfo(const ErrorInfo&) = delete;
    ErrorInfo& operator=(const ErrorInfo&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        // IUnknown is reachable through both bases, so it is always answered with the IErrorInfo
        // one: COM identity needs the same pointer for every such query.
        if (iid == IID_IUnknown || iid == IID_IErrorInfo) {
            *object = static_cast<IErrorInfo*>(this);
        } else if (iid == IID_ICreateErrorInfo) {
            *object = static_cast<ICreateErrorInfo*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer handed out carries its own reference, which the caller must release.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone once the object deletes itself.
        const ULONG left = --references_;
        if (left == 0) delete this;  // COM objects end themselves on their last release
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
        if (!guid) return E_INVALIDARG;
        *guid = guid_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override { return Copy(source_, source); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override {
        return Copy(description_, description);
    }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* help_file) override {
        return Copy(help_file_, help_file);
    }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* help_context) override {
        if (!help_context) return E_INVALIDARG;
        *help_context = help_context_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
        guid_ = guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) override { return Store(source, source_); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) override {
        return Store(description, description_);
    }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR help_file) override {
        return Store(help_file, help_file_);
    }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD help_context) override {
        help_context_ = help_context;
        return S_OK;
    }

private:
    // Private, so that outside code can end the object only through Release.
    ~ErrorInfo() = default;

    // A text never set reads as null.
    static HRESULT Copy(const tvn::com::ScopedBstr& from, BSTR* to) {
        if (!to) return E_INVALIDARG;
        *to = nullptr;
        // The output is already null here, and an unset text still counts as success.
        if (!from.Get()) return S_OK;
        *to = SysAllocStringLen(from.Get(), from.Length());
        return *to ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Store(LPOLESTR from, tvn::com::ScopedBstr& to) {
        BSTR copy = SysAllocString(from);
        // A null source gives a null copy and clears the field; only a null copy of real text is a
        // failure, and the old text then stays.
        if (from && !copy) return E_OUTOFMEMORY;
        to.Reset(copy);
        return S_OK;
    }

    // Starts at 1: this is the creator's reference, so CreateErrorInfo does not call AddRef.
    std::atomic<ULONG> references_{1};
    GUID guid_ = GUID_NULL;
    tvn::com::ScopedBstr source_;
    tvn::com::ScopedBstr description_;
    tvn::com::ScopedBstr help_file_;
    DWORD help_context_ = 0;
};

// The calling thread's current error information; released when the thread ends.
thread_local tvn::com::ComPtr<IErrorInfo> current_error;

}  // namespace

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    if (!info) return E_INVALIDARG;
    *info = new (std::nothrow) ErrorInfo;
    return *info ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(ULONG /*reserved*/, IErrorInfo* info) {
    // The temporary takes its reference before the old object is released, so setting the object
    // already in the slot is harmless.
    current_error = tvn::com::ComPtr<IErrorInfo>(info);
    return S_OK;
}

HRESULT GetErrorInfo(ULONG /*reserved*/, IErrorInfo** info) {
    // Detach moves the slot's reference to the caller without touching the count, which leaves the
    // slot empty for the next call.
    if (!info) return E_INVALIDARG;
    *info = current_error.Detach();
    return *info ? S_OK : S_FALSE;
}

}  // extern "C"
