#pragma once

#include <string>

#include "com/com.h"

namespace tvn::module {

// The type library JAILib 1.0 (resource TYPELIB 1 of the module at module_path), registered per
// machine and removed again. Linux has no type library runtime: both succeed doing nothing.
HRESULT RegisterTypeLibrary(const std::u16string& module_path);
HRESULT UnregisterTypeLibrary();

}  // namespace tvn::module
