#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tvn::platform {

// What this process knows of itself: the lowest services of the layer, which the others (the
// object names, the debug output, the registry store, the text conversions) build on.

// The full path of this process's executable.
std::string CurrentExecutablePath();
// An environment variable's value; nullopt when unset.
std::optional<std::string> GetEnvironment(const std::string& name);
// Sets (or with nullopt, removes) a variable of this process's environment.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);
uint32_t CurrentProcessId();

}  // namespace tvn::platform
