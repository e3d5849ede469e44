#pragma once

#include <string>
#include <vector>

#include "camera_sdk_library.h"

namespace tvnhost {

// One physical camera as the camera SDK lists it: a camera reached through several drivers has
// several camera IDs but one MAC address.
struct SdkCamera {
    std::string mac_address;
    std::string model;
    std::string serial_number;
    std::vector<std::string> camera_ids;  // in the SDK's order
};

// The cameras the SDK sees, one per MAC address, in ascending MAC-address order (the order in
// which the grabber tries them). Throws HostError when the SDK cannot be opened or searched.
std::vector<SdkCamera> ListSdkCameras(const CameraSdkLibrary& sdk);

}  // namespace tvnhost
