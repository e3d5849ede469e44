/*
 * Registers or unregisters the grabber module by loading its file into this process and calling
 * the export that does the work. Both modes take the same path and differ only in the export's
 * name and the word printed.
 */
#include <filesystem>

#include "commands.h"
#include "grabber_module.h"
#include "host_error.h"
#include "hresult_text.h"
#include "loaded_grabber.h"
#include "path_text.h"

namespace tvnhost {

ExitCode RunRegister(const CommonOptions& common, RegisterMode mode, std::ostream& out) {
    const std::filesystem::path path =
        common.module.empty() ? ExecutableFolder() / ModuleFileName() : common.module;
    const auto library = LoadModuleFile(path);
    const bool registering = mode == RegisterMode::kRegister;
    const char* const name = registering ? "DllRegisterServer" : "DllUnregisterServer";
    using ExportFunction = HRESULT(STDAPICALLTYPE*)();
    // The address belongs to the loaded module, so `library` has to stay in scope until the call
    // below has returned.
    const auto function = reinterpret_cast<ExportFunction>(library->FindSymbol(name));
    if (function == nullptr) {
        throw HostError(ExitCode::kModule, "the module " + PathText(path) + " exports no " + name);
    }
    const HRESULT result = function();
    // FAILED is true only for error codes, so S_FALSE counts as success.
    if (FAILED(result)) {
        throw HostError(ExitCode::kFailure, std::string(name) + " of " + PathText(path) +
                                                " failed (" + HresultText(result) + ")");
    }
    out << (registering ? "registered " : "unregistered ") << PathText(path) << '\n';
    return ExitCode::kSuccess;
}

}  // namespace tvnhost
