#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "gpstime/gps_clock.h"
#include "host/image_header.h"
#include "platform/serial_port.h"
#include "platform/thread.h"
#include "timesource/shared_timebase.h"

namespace tvn::gpstime {

// The GPS time source behind the plug-in's entry points: a reading thread takes the NMEA
// sentences from the receiver's serial device and keeps the GPS clock; each image's time is
// moved by the clock's offset. Start, stop and set-up calls may come from any thread.
class GpsTimeSource {
public:
    GpsTimeSource();
    ~GpsTimeSource();
    GpsTimeSource(const GpsTimeSource&) = delete;
    GpsTimeSource& operator=(const GpsTimeSource&) = delete;

    // The host's registry base path, where the settings are read.
    void SetRegistryBasePath(std::string path);
    // Reads the settings, opens the device and starts reading; false when there is no device
    // setting or the device cannot be opened.
    bool Initialize();
    // Stops reading and closes the device, in one hold of the lock: no StartReading comes between.
    void Uninitialize();
    // Moves the image's time (the shared timebase's) to GPS time, once a GPS time is known.
    void ProcessImageData(ImageHeader* header) const;
    int32_t SynchronizationStatus();
    // Starts reading again after StopReading; false without an open device.
    bool StartReading();
    // True when it was reading.
    bool StopReading();

    // Called on the stopping thread after a reading thread has been stopped (by StopReading or
    // Uninitialize), with the lock released: the calls of another host thread may come there.
    void SetReadingStoppedObserver(std::function<void()> observer);

private:
    bool StartReaderLocked();
    bool StopReaderLocked();
    void NotifyReadingStopped();
    void ReadSentences(platform::SerialPort& port);
    int64_t TimebaseNowUs();

    std::mutex lock_;  // the device, the thread, the settings and the observer
    std::string base_path_;
    // Shared with the reading thread, which holds it while it reads.
    std::shared_ptr<platform::SerialPort> port_;
    std::unique_ptr<platform::Thread> reader_;
    std::atomic<bool> stopping_{false};
    std::function<void()> reading_stopped_;
    GpsClock clock_;
    std::mutex timebase_lock_;
    SharedTimebase timebase_;
};

}  // namespace tvn::gpstime
