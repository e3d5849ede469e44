#include "camera_sdk_library.h"

#include "grabber_module.h"
#include "host_error.h"
#include "path_text.h"

namespace tvnhost {

std::string CameraSdkFileName() {
#if defined(_WIN32)
    return "Jai_Factory.dll";
#else
    return "libJai_Factory.so";
#endif
}

CameraSdkLibrary::CameraSdkLibrary(const std::filesystem::path& path)
    : path_(path), library_(LoadLibraryAt(path)) {
    if (!library_) {
        throw HostError(ExitCode::kModule,
                        std::filesystem::exists(path)
                            ? "cannot load the camera SDK library " + PathText(path)
                            : "the camera SDK library " + PathText(path) + " does not exist");
    }
    Find(Open, "J_Factory_Open");
    Find(Close, "J_Factory_Close");
    Find(UpdateCameraList, "J_Factory_UpdateCameraList");
    Find(GetNumOfCameras, "J_Factory_GetNumOfCameras");
    Find(GetCameraIDByIndex, "J_Factory_GetCameraIDByIndex");
    Find(GetCameraInfo, "J_Factory_GetCameraInfo");
}

template <typename Function>
void CameraSdkLibrary::Find(Function& function, const std::string& name) {
    function = reinterpret_cast<Function>(library_->FindSymbol(name));
    if (function == nullptr) {
        throw HostError(ExitCode::kModule,
                        "the camera SDK library " + PathText(path_) + " has no function " + name);
    }
}

}  // namespace tvnhost
