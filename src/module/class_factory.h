#pragma once

#include <atomic>

#include "com/com.h"

// The class object of CTavrinJAI: one per process, made on first use and kept until the module
// is unloaded. While the host holds references to it, the module stays locked, so that the code
// behind those references cannot be unloaded.
class CTavrinJAIClassFactory final : public IClassFactory {
public:
    static CTavrinJAIClassFactory& Instance();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // A plain grabber object without outer, an aggregated one with it.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    // Adds to (TRUE) or takes from (FALSE) the module's lock count.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    CTavrinJAIClassFactory() = default;

    std::atomic<LONG> reference_count_{0};
};
