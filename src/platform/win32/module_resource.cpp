/*
 * Copies a resource out of the module that contains a given address, so code in a DLL can read its
 * own resources rather than the executable's. A failure at any step gives an empty optional.
 */
#include "platform/module_resource.h"

#include <windows.h>

namespace tvn::platform {

std::optional<std::string> LoadModuleResource(const void* address, const char* type, int id) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCSTR>(address), &module)) {
        return std::nullopt;
    }
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) return std::nullopt;
    // The size must come from the resource handle, as the locked data carries no length or
    // terminating zero.
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return std::nullopt;
    // A module's resources stay mapped while it is loaded; nothing is freed here.
    return std::string(static_cast<const char*>(data), size);
}

}  // namespace tvn::platform
