/*
 * Registers and unregisters the module in two parts, the registry script's keys and the type
 * library. Registration gathers its inputs before the first write, then writes the keys, then the
 * type library, and undoes the keys if that last step fails.
 */
#include "module/module_registration.h"

#include <string>

#include "module/module_script.h"
#include "module/registrar.h"
#include "module/registry_script.h"
#include "module/type_library.h"
#include "platform/dynamic_library.h"

namespace tvn::module {
namespace {

std::optional<std::vector<ScriptKey>> ModuleScriptKeys() {
    const auto text = ModuleRegistryScript();
    if (!text) return std::nullopt;
    return ParseRegistryScript(*text);
}

}  // namespace

HRESULT RegisterModule() {
    const std::u16string module_path =
        platform::LoadedModulePath(reinterpret_cast<const void*>(&RegisterModule));
    const auto keys = ModuleScriptKeys();
    if (module_path.empty() || !keys) return E_UNEXPECTED;
    ClassesRootTarget target;
    if (!RegisterScript(*keys, module_path, target)) return SELFREG_E_CLASS;
    const HRESULT result = RegisterTypeLibrary(module_path);
    if (FAILED(result)) UnregisterScript(*keys, target);
    return result;
}

HRESULT UnregisterModule() {
    const auto keys = ModuleScriptKeys();
    if (!keys) return E_UNEXPECTED;
    // The result is held until the keys have been removed too, so a type library failure does not
    // leave them behind; a key failure takes precedence in the answer.
    const HRESULT type_library = UnregisterTypeLibrary();
    ClassesRootTarget target;
    if (!UnregisterScript(*keys, target)) return SELFREG_E_CLASS;
    return type_library;
}

}  // namespace tvn::module
