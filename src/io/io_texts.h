#pragma once

// The I/O module's fixed texts: the debug lines of the input monitoring, which hosts and users'
// log tools match (a host learns from "Pooling ended because IO Error" that a watch ended
// without a call). They stay exactly as they have always been written, typos included: never
// correct one.
namespace tvn::io::texts {

// Debug lines of the I/O module and its monitoring thread (wide).
inline constexpr char16_t kSetInputLine[] = u"Zendrilux - IOModule - CIOModule::SetInputLine";
inline constexpr char16_t kConditionNotDefined[] =
    u"Zendrilux - IOModule -- StartMonitoring() -- Condition Not Defined";
inline constexpr char16_t kStartingThread[] =
    u"Zendrilux - IOModule -- StartMonitoring() -- Starting Thread";
inline constexpr char16_t kStopRunningThread[] =
    u"Zendrilux - IOModule -- MonitorStopCondition() -- Stop Running Thread";
inline constexpr char16_t kThreadStillRunning[] =
    u"Zendrilux - IOModule -- MonitorStopCondition() -- Thread was terminated";
inline constexpr char16_t kThreadStopped[] =
    u"Zendrilux - IOModule -- MonitorStopCondition() -- Thread stopped";
inline constexpr char16_t kBeginMonitoring[] = u"Zendrilux - IOModule - Begin monitoring condition";
inline constexpr char16_t kEndMonitoring[] = u"Zendrilux - IOModule - Ending monitoring condition";
inline constexpr char16_t kWaitForHigh[] = u"Zendrilux - IOModule - Wait for level High";
inline constexpr char16_t kWaitForLow[] = u"Zendrilux - IOModule - Wait for level Low";
inline constexpr char16_t kSearchInterrupted[] =
    u"Zendrilux - IOModule - Search Required Level on Input Line Interrupted";
inline constexpr char16_t kMonitoringFailed[] =
    u"Zendrilux - IOModule - Pooling ended because IO Error";
inline constexpr char16_t kConditionFound[] =
    u"Zendrilux - IOModule - Find Required Condition on Input Line";

// Debug lines of a line monitor's thread.
inline constexpr char kMonitorThreadStarts[] = "IOLib2: Entering DefaultMonitoringThread\n";
inline constexpr char16_t kLevelUnknown[] = u"Level state is unknown at this time.";
inline constexpr char kMonitorThreadEnds[] = "IOLib2: Exiting DefaultMonitoringThread\n";

}  // namespace tvn::io::texts
