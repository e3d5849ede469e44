#pragma once

namespace tvnhost {

// The exit status of tvnhost: one per kind of failure, so that scripts can tell them apart.
enum class ExitCode : int {
    kSuccess = 0,
    kFailure = 1,   // the grabber reported a failure while running
    kUsage = 2,     // unknown option, bad value, missing subcommand
    kModule = 3,    // the module (or the camera SDK library) cannot be loaded or has no grabber
    kLoad = 4,      // the grabber's Load failed (no camera, no free camera, ...)
    kOutput = 5,    // the output folder or a file in it cannot be written
    kNoCamera = 6,  // the camera SDK sees no camera
    kMetrics = 7,   // the metrics endpoint cannot be served (its port taken, say)
};

}  // namespace tvnhost
