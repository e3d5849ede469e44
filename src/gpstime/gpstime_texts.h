#pragma once

// The GPS time-source plug-in's fixed texts: its name and description the host shows, its
// registry value and its debug lines, which users' log tools match. They stay as written.
namespace tvn::gpstime::texts {

// The plug-in's name and description, which the host shows.
inline constexpr char kName[] = "GPS time (NMEA 0183)";
inline constexpr char kInfo[] =
    "UTC from the RMC and ZDA sentences of a GPS receiver on a serial device";

// The registry value below the host's path that names the receiver.
inline constexpr char kPortValue[] = "GPSTimeSourcePort";

// Debug lines. A failure to open the receiver is the failure stem followed by the device, and by
// what was refused.
inline constexpr char kNoReceiver[] = "GPS time: no receiver configured";
inline constexpr char kFailureStem[] = "GPS time: ";
inline constexpr char kNotASerialDevice[] = " is no serial device";
inline constexpr char kBaudRateRefused[] = " cannot be set to ";
inline constexpr char kBaud[] = " baud";
inline constexpr char kCannotOpen[] = "cannot open ";
inline constexpr char kDeviceClosed[] = "GPS time: the receiver's device closed";

}  // namespace tvn::gpstime::texts
