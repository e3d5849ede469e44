#pragma once

// The time source's fixed texts: the registry values, the shared object's name and the debug
// lines. Other builds of the module share the registry values and the object; hosts and users'
// log tools match the debug lines (a host tells from them which source stamped a grab). They
// stay exactly as they have always been written, typos included: never correct one.
namespace tvn::timesource::texts {

// The machine-wide object the reference of every stamp is kept in.
inline constexpr char kTimebaseObject[] = "TvnTimebase";

// Registry values of the host's key, and the time-source name that means the system clock.
inline constexpr char kTimeSourceValue[] = "TimeSourceDLL";
inline constexpr char kTimeOffsetValue[] = "TimeSourceOffset";
inline constexpr char kTimeCodeOffsetValue[] = "LTCTimeSourceOffset";
inline constexpr char kTimeCodeModeValue[] = "LTCTimeSourceMode";
inline constexpr char kSystemClock[] = "System";

// Debug lines of the shared timebase.
inline constexpr char kConnectingTimebase[] = "Connecting to shared timebase";
inline constexpr char kAllocatingTimebase[] = "Allocating shared timebase";
inline constexpr char kTimebaseNotCreated[] = "Critical Error : could not create shared timebase";
inline constexpr char kTimebaseNotMapped[] = "Critical Error : could not access shared timebase";

// Debug lines of the time-source manager at each start of a grab and when a plug-in fails. The
// named one is followed by the name the registry gives; the plug-in's path follows or sits inside
// the wide ones.
inline constexpr char kNoTimeSourceKey[] =
    "Could not find specific time source. Defaulting to system clock.";
inline constexpr char kTimeSourceNamed[] = "Time Source: ";
inline constexpr char kTimeSourceNotLoaded[] =
    "Loading the time source failed. Defaulting to system clock.";
inline constexpr char kTimeSourceNotInitialised[] =
    "Could not initialize the time source. Defaulting to system clock.";
inline constexpr char kTimeSourceFailed[] = "The time source failed. Defaulting to system clock.";
inline constexpr char16_t kPlugInPathStem[] = u"Time Source Manager: ";
inline constexpr char16_t kPlugInNotRegularFile[] = u" is not a regular file";
inline constexpr char16_t kPlugInNotLoaded[] = u"Time Source Manager: Failed to load ";

}  // namespace tvn::timesource::texts
