#pragma once

#include <ostream>

#include "exit_code.h"
#include "host_options.h"
#include "module_debug_output.h"

namespace tvnhost {

// The subcommands. Each writes its report to `out` and throws HostError for a failure, after
// whatever it could still report.
ExitCode RunCameras(const CommonOptions& common, const CamerasOptions& options,
                    ModuleDebugOutput& debug, std::ostream& out);
ExitCode RunInfo(const CommonOptions& common, const InfoOptions& options, ModuleDebugOutput& debug,
                 std::ostream& out);
ExitCode RunSet(const CommonOptions& common, const SetOptions& options, ModuleDebugOutput& debug,
                std::ostream& out);
// Runs the module's DllRegisterServer or DllUnregisterServer: the class under
// HKEY_CLASSES_ROOT (on Linux, that part of the registry store).
enum class RegisterMode { kRegister, kUnregister };
ExitCode RunRegister(const CommonOptions& common, RegisterMode mode, std::ostream& out);
ExitCode RunGrab(const CommonOptions& common, const GrabOptions& options, ModuleDebugOutput& debug,
                 std::ostream& out);

}  // namespace tvnhost
