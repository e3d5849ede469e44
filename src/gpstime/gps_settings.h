#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvn::gpstime {

// Where the GPS receiver is: "device" or "device,baud", for example "COM3,4800" or
// "/dev/ttyUSB0,9600". The baud rate defaults to NMEA 0183's 4800.
struct GpsSettings {
    std::string device;
    uint32_t baud_rate = 4800;
};

inline constexpr const char* kGpsPortEnvironment = "TVN_GPS_TIME_PORT";

// Null for an empty device or a baud rate that is not a positive number.
std::optional<GpsSettings> ParseGpsSettings(std::string_view text);

// TVN_GPS_TIME_PORT when set, else the registry value GPSTimeSourcePort in HKEY_CURRENT_USER
// below `base_path` (the host's registry base path, as the grabber hands it over).
std::optional<GpsSettings> ReadGpsSettings(const std::string& base_path);

}  // namespace tvn::gpstime
