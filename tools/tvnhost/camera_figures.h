#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tvnhost {

// What a running grab of one camera shows at one moment: what the statistics file and the
// metrics endpoint publish.
struct CameraFigures {
    std::string serial;  // the camera's serial number, which names it
    std::string model;
    double elapsed_seconds = 0;    // since all grabs started
    uint64_t frames = 0;           // images read (and, with an output folder, saved)
    double frames_per_second = 0;  // over the time since the figures before
    // While grabbing: the frames missing between the time stamps; at the end, what the camera
    // reported when its stream stopped.
    int64_t lost_frames = 0;
    uint64_t queue_overruns = 0;  // QueueNextBuffer had to wait
    uint64_t read_overruns = 0;   // GetNextImage had to wait
    uint64_t dropped = 0;         // images read but not saved
    int32_t buffers_filled = 0;   // images waiting for the reader now
    int32_t buffers = 0;
    uint64_t bytes_written = 0;                // image files written so far
    std::optional<uint64_t> free_disk_bytes;   // where the camera's images go
    std::optional<double> device_temperature;  // DeviceTemperature, for a camera that has one
    bool final = false;                        // the figures after the grab ended
};

}  // namespace tvnhost
