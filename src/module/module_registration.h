#pragma once

#include "com/com.h"

namespace tvn::module {

// What DllRegisterServer and DllUnregisterServer do: the module's registry script in register or
// unregister mode, with %MODULE% the module's own path, and its type library. Registration that
// fails part way removes what it wrote: SELFREG_E_CLASS when a key or value cannot be written,
// the type library's failure otherwise. Unregistration removes what it can and reports
// SELFREG_E_CLASS when a key stays.
HRESULT RegisterModule();
HRESULT UnregisterModule();

}  // namespace tvn::module
