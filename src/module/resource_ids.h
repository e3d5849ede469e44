#pragma once

// The numbers of the module's resources; read by the resource script too, so only
// preprocessor definitions here.
#define TVNJAI_REGISTRY_SCRIPT 101
#define TVNJAI_PROJECT_NAME 100

#ifdef __cplusplus
namespace tvn::module {
inline constexpr int kRegistryScriptResource = TVNJAI_REGISTRY_SCRIPT;
}  // namespace tvn::module
#endif
