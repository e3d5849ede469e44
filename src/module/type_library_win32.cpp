#include <string>

#include "com/com_ptr.h"
#include "host/identifiers.h"
#include "module/type_library.h"

namespace tvn::module {
namespace {

constexpr WORD kMajorVersion = 1;
constexpr WORD kMinorVersion = 0;
constexpr LCID kLocale = 0x409;

}  // namespace

HRESULT RegisterTypeLibrary(const std::u16string& module_path) {
    std::wstring path(module_path.begin(), module_path.end());
    com::ComPtr<ITypeLib> library;
    // REGKIND_NONE: loading registers nothing; RegisterTypeLib writes the per-machine keys.
    HRESULT result = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Receive());
    if (FAILED(result)) return result;
    return RegisterTypeLib(library.Get(), path.data(), nullptr);
}

HRESULT UnregisterTypeLibrary() {
    // A library that is not registered is as unregistered as can be; UnRegisterTypeLib would
    // report it like a refused access.
    BSTR registered_path = nullptr;
    if (FAILED(QueryPathOfRegTypeLib(LIBID_JAILib, kMajorVersion, kMinorVersion, kLocale,
                                     &registered_path))) {
        return S_OK;
    }
    SysFreeString(registered_path);
    return UnRegisterTypeLib(LIBID_JAILib, kMajorVersion, kMinorVersion, kLocale, SYS_WIN32);
}

}  // namespace tvn::module
