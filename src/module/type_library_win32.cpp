#include <filesystem>
#include <string>

#include "com/com_ptr.h"
#include "com/guid_text.h"
#include "host/identifiers.h"
#include "host/tavrin_jai.h"
#include "module/type_library.h"

namespace tvn::module {
namespace {

constexpr const wchar_t* kVersion = L"1.0";

std::wstring Widened(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

std::wstring LibraryKey() {
    return L"TypeLib\\" + Widened(com::GuidToString(LIBID_JAILib));
}

// True when the key is gone afterwards, also when it was never there.
bool DeleteClassesRootTree(const std::wstring& path) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace

HRESULT RegisterTypeLibrary(const std::u16string& module_path) {
    std::wstring path(module_path.begin(), module_path.end());
    com::ComPtr<ITypeLib> library;
    // REGKIND_NONE: loading registers nothing; RegisterTypeLib writes the per-machine keys.
    HRESULT result = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Receive());
    if (FAILED(result)) return result;
    // The help folder is named each time: without it, the runtime keeps the one of an earlier
    // registration from another folder.
    std::wstring help_folder = std::filesystem::path(path).parent_path().wstring();
    result = RegisterTypeLib(library.Get(), path.data(), help_folder.data());
    if (FAILED(result)) return result;
    // The runtime's type-library marshaler looks for the library under the neutral locale only;
    // RegisterTypeLib writes the library's own (0x409).
    const std::wstring neutral = LibraryKey() + L"\\" + kVersion + L"\\0\\win32";
    const auto bytes = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
    if (RegSetKeyValueW(HKEY_CLASSES_ROOT, neutral.c_str(), nullptr, REG_SZ, path.c_str(), bytes) !=
        ERROR_SUCCESS) {
        UnregisterTypeLibrary();
        return SELFREG_E_TYPELIB;
    }
    return S_OK;
}

HRESULT UnregisterTypeLibrary() {
    // The keys are removed by their identifiers, not by UnRegisterTypeLib: that one loads the
    // library from the registered path to learn its interfaces, and fails when the path names a
    // file that has gone or a key of the tree is missing, keeping the keys for good. ITavrinJAI
    // is the library's one interface.
    const std::wstring library = LibraryKey();
    const bool removed =
        DeleteClassesRootTree(library + L"\\" + kVersion) &&
        DeleteClassesRootTree(L"Interface\\" + Widened(com::GuidToString(IID_ITavrinJAI)));
    // The identifier's key goes with its last version; another version keeps it.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, library.c_str());
    return removed ? S_OK : SELFREG_E_TYPELIB;
}

}  // namespace tvn::module
