/*
 * Loads the module and its grabber together, and turns a failed load into a "no camera" error when
 * the camera SDK confirms that there is none. The SDK is opened only after such a failure, so a
 * load that succeeds does no camera search.
 */
#include "loaded_grabber.h"

#include "camera_sdk_library.h"
#include "host_error.h"
#include "path_text.h"
#include "platform/current_process.h"
#include "sdk_camera_list.h"

namespace tvnhost {
namespace {

// Whether the camera SDK sees any camera, when that can be told.
std::optional<bool> SdkSeesCameras(const CommonOptions& options) {
    try {
        const CameraSdkLibrary sdk(CameraSdkPath(options, {}));
        return !ListSdkCameras(sdk).empty();
    } catch (const HostError&) {
        return std::nullopt;
    }
}

}  // namespace

std::filesystem::path ExecutableFolder() {
    return PathFromText(tvn::platform::CurrentExecutablePath()).parent_path();
}

std::filesystem::path CameraSdkPath(const CommonOptions& common, const std::filesystem::path& sdk) {
    if (!sdk.empty()) return sdk;
    // With no module path given, the SDK library is sought beside the executable instead.
    const auto folder = common.module.empty() ? ExecutableFolder() : common.module.parent_path();
    return folder / CameraSdkFileName();
}

LoadedGrabber::LoadedGrabber(const CommonOptions& options)
    : module_(options.module, ExecutableFolder() / ModuleFileName()),
      grabber_(std::make_unique<Grabber>(module_)) {
    try {
        grabber_->Load(options.registry);
    } catch (const HostError& error) {
        // Only a definite false changes the error. When the SDK itself fails the result is
        // nullopt, which does not equal false, so the grabber's own error goes on.
        if (SdkSeesCameras(options) == false) {
            throw HostError(
                ExitCode::kNoCamera,
                std::string("no camera: the camera SDK sees none (") + error.what() + ")");
        }
        throw;
    }
}

}  // namespace tvnhost
