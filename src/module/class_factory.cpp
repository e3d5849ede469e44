/*
 * Hands out the one static class object through which COM creates grabbers. Releasing it never
 * deletes it: its count only decides when it holds the module lock, while LockServer changes that
 * lock directly.
 */
#include "module/class_factory.h"

#include "grabber/module_lock.h"
#include "grabber/tavrin_jai.h"

CTavrinJAIClassFactory& CTavrinJAIClassFactory::Instance() {
    static CTavrinJAIClassFactory factory;
    return factory;
}

HRESULT CTavrinJAIClassFactory::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG CTavrinJAIClassFactory::AddRef() {
    const LONG count = reference_count_.fetch_add(1) + 1;
    // Only the step from 0 to 1 takes the lock and only the step from 1 to 0 gives it back, so
    // three references still hold one module lock.
    if (count == 1) tvn::LockModule();
    return static_cast<ULONG>(count);
}

ULONG CTavrinJAIClassFactory::Release() {
    const LONG count = reference_count_.fetch_sub(1) - 1;
    if (count == 0) tvn::UnlockModule();
    return static_cast<ULONG>(count);
}

HRESULT CTavrinJAIClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    return CTavrinJAI::CreateInstance(outer, iid, object);
}

HRESULT CTavrinJAIClassFactory::LockServer(BOOL lock) {
    if (lock) {
        tvn::LockModule();
    } else {
        tvn::UnlockModule();
    }
    return S_OK;
}
