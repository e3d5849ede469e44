#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grabber.h"

namespace tvnhost {

// A camera of the grabber's camera list (setting 0), whose choice value is the camera's
// position in the order `tvnhost cameras` lists them.
struct CameraChoice {
    LONG value = 0;
    std::string name;  // "model [serial]"
    std::string model;
    std::string serial;
};

// The cameras the grabber's camera list offers.
std::vector<CameraChoice> ReadCameraChoices(const Grabber& grabber);
// The camera a user's text names: its position in the list (decimal digits), its serial number,
// or its whole name "model [serial]"; nullopt when no camera matches.
std::optional<CameraChoice> FindCamera(const std::vector<CameraChoice>& cameras,
                                       const std::string& text);
// Switches the grabber to the camera unless it holds it already; throws HostError (kFailure)
// when the grabber keeps another (the camera is held by another host, say).
void SwitchToCamera(Grabber& grabber, const CameraChoice& camera);

}  // namespace tvnhost
