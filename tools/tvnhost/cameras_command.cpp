/*
 * Prints the cameras the camera SDK sees as a table, with the state of each looked up by its MAC
 * address. The module's path serves here only to find the SDK library, and no grabber is loaded.
 * Finding no camera is an error, not an empty table.
 */
#include <filesystem>
#include <string>

#include "camera_sdk_library.h"
#include "commands.h"
#include "grabber_module.h"
#include "host_error.h"
#include "in_use_table.h"
#include "loaded_grabber.h"
#include "path_text.h"
#include "sdk_camera_list.h"
#include "text_table.h"

namespace tvnhost {

ExitCode RunCameras(const CommonOptions& common, const CamerasOptions& options,
                    ModuleDebugOutput& debug, std::ostream& out) {
    // The camera SDK library is looked for beside the module: a module that is not there is
    // what the user has to mend.
    if (options.sdk.empty() && !common.module.empty() && !std::filesystem::exists(common.module)) {
        // Checked only when the SDK path has to be derived from the module's; with an SDK path
        // given, the module may be absent.
        throw HostError(ExitCode::kModule, MissingModuleMessage(common.module));
    }
    const auto path = CameraSdkPath(common, options.sdk);
    const CameraSdkLibrary sdk(path);
    const auto cameras = ListSdkCameras(sdk);
    // Relayed before the empty check, so that the debug lines of the search are shown even when
    // the command then throws.
    debug.Relay();
    if (cameras.empty()) {
        throw HostError(ExitCode::kNoCamera,
                        "no camera: the camera SDK (" + PathText(path) + ") sees none");
    }
    const InUseTable in_use = InUseTable::Read();
    TextTable table({"#", "MODEL", "SERIAL NUMBER", "MAC ADDRESS", "STATE", "CAMERA IDS"});
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const SdkCamera& camera = cameras[i];
        std::string ids;
        for (const auto& id : camera.camera_ids) ids += (ids.empty() ? "" : ", ") + id;
        // The number counts from 0 in the order of ListSdkCameras, which is by MAC address.
        table.Add({std::to_string(i), camera.model, camera.serial_number, camera.mac_address,
                   StateName(in_use.StateOf(camera.mac_address)), ids});
    }
    out << cameras.size() << (cameras.size() == 1 ? " camera" : " cameras")
        << " seen by the camera SDK (" << PathText(path)
        << "), in the order the grabber tries them:\n";
    table.Print(out, "  ");
    return ExitCode::kSuccess;
}

}  // namespace tvnhost
