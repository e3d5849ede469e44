#include "module/module_script.h"

#include "module/resource_ids.h"
#include "platform/module_resource.h"

namespace tvn::module {

std::optional<std::string> ModuleRegistryScript() {
    // Any address inside the module names it.
    return platform::LoadModuleResource(reinterpret_cast<const void*>(&ModuleRegistryScript),
                                        "REGISTRY", kRegistryScriptResource);
}

}  // namespace tvn::module
