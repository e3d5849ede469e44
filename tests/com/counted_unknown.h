#pragma once

#include <atomic>

#include "com/com.h"

namespace tvn::com::test {

// An object that counts its references and answers only for IUnknown, so that tests can see
// what a holder or a slot did with it. It never deletes itself: the test owns it.
class CountedUnknown final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!IsEqualGUID(iid, IID_IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }

    ULONG references() const { return references_; }

private:
    std::atomic<ULONG> references_{0};
};

}  // namespace tvn::com::test
