#pragma once

#include <filesystem>
#include <memory>

#include "grabber.h"
#include "grabber_module.h"
#include "host_options.h"

namespace tvnhost {

// The module and one grabber loaded with the host's registry path: what `info` and `grab` work
// on. The grabber goes before the module.
class LoadedGrabber {
public:
    // Throws HostError: kModule when the module is missing or offers no grabber, kLoad when the
    // grabber cannot be loaded (with the text it threw), kNoCamera when the camera SDK sees no
    // camera at all.
    explicit LoadedGrabber(const CommonOptions& options);

    GrabberModule& module() { return module_; }
    Grabber& grabber() { return *grabber_; }

private:
    GrabberModule module_;
    std::unique_ptr<Grabber> grabber_;
};

// The folder tvnhost runs from, where the module and the camera SDK library are looked for.
std::filesystem::path ExecutableFolder();
// The camera SDK library: the one given, else the one beside the module.
std::filesystem::path CameraSdkPath(const CommonOptions& common, const std::filesystem::path& sdk);

}  // namespace tvnhost
