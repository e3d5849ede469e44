#pragma once

#include <optional>
#include <string>

namespace tvn::module {

// The module's registry script: on Windows the module's resource REGISTRY 101, elsewhere the same
// text built into the module. nullopt when the resource is missing.
std::optional<std::string> ModuleRegistryScript();

}  // namespace tvn::module
