#pragma once

#include <optional>
#include <string>

namespace tvn::platform {

// The bytes of the resource of type `type` and number `id` in the module that holds `address`;
// nullopt when it has none. Windows only: modules of other systems carry no resources.
std::optional<std::string> LoadModuleResource(const void* address, const char* type, int id);

}  // namespace tvn::platform
