#include "camera_sdk_library.h"

#include "host_error.h"

namespace tvnhost {

std::string CameraSdkFileName() {
#if defined(_WIN32)
    return "Jai_Factory.dll";
#else
    return "libJai_Factory.so";
#endif
}

CameraSdkLibrary::CameraSdkLibrary(const std::filesystem::path& path)
    : path_(path), library_(tvn::platform::DynamicLibrary::Load(path.string())) {
    if (!library_) {
        throw HostError(ExitCode::kModule,
                        std::filesystem::exists(path)
                            ? "cannot load the camera SDK library " + path.string()
                            : "the camera SDK library " + path.string() + " does not exist");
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
                        "the camera SDK library " + path_.string() + " has no function " + name);
    }
}

}  // namespace tvnhost
