#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dynamic_library.h"
#include "sdk/jai_factory.h"

namespace tvnhost {

// The camera SDK library, loaded by path as a host that talks to the SDK itself would load it,
// with the factory functions that list the cameras.
class CameraSdkLibrary {
public:
    // Throws HostError with ExitCode::kModule when the library or one of the functions is missing.
    explicit CameraSdkLibrary(const std::filesystem::path& path);

    decltype(&J_Factory_Open) Open = nullptr;
    decltype(&J_Factory_Close) Close = nullptr;
    decltype(&J_Factory_UpdateCameraList) UpdateCameraList = nullptr;
    decltype(&J_Factory_GetNumOfCameras) GetNumOfCameras = nullptr;
    decltype(&J_Factory_GetCameraIDByIndex) GetCameraIDByIndex = nullptr;
    decltype(&J_Factory_GetCameraInfo) GetCameraInfo = nullptr;

private:
    template <typename Function>
    void Find(Function& function, const std::string& name);

    std::filesystem::path path_;
    std::unique_ptr<tvn::platform::DynamicLibrary> library_;
};

// The camera SDK library's file name on this system.
std::string CameraSdkFileName();

}  // namespace tvnhost
