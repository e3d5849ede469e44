#include "module/type_library.h"

namespace tvn::module {

// No type library runtime here: the class is registered through the registry script alone.
HRESULT RegisterTypeLibrary(const std::u16string& /*module_path*/) {
    return S_OK;
}

HRESULT UnregisterTypeLibrary() {
    return S_OK;
}

}  // namespace tvn::module
