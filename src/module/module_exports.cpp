// The module's COM exports. Their names are undecorated on every target; on Windows the
// definition file gives them their ordinals, on Linux the version script keeps every other
// symbol of the module local.

#include "com/com.h"
#include "grabber/module_lock.h"
#include "host/identifiers.h"
#include "module/class_factory.h"
#include "module/module_registration.h"

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_TavrinJAI)) return CLASS_E_CLASSNOTAVAILABLE;
    return CTavrinJAIClassFactory::Instance().QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
    return tvn::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return tvn::module::RegisterModule();
}

STDAPI DllUnregisterServer() {
    return tvn::module::UnregisterModule();
}
