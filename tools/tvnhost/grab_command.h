#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "exit_code.h"
#include "frame_store.h"
#include "grab_session.h"
#include "grabber.h"
#include "host_options.h"
#include "input_trigger.h"
#include "module_debug_output.h"

namespace tvnhost {

// The parts of `tvnhost grab` that the grab of one camera and the recording of several share.

// The progress display --progress asks for (auto: a redrawn line on a terminal, else lines).
ProgressDisplay::Mode ProgressMode(GrabOptions::Progress progress);
// "33.334 ms": a time in microseconds as milliseconds.
std::string Milliseconds(int64_t microseconds);
// "after 100 frames", "by Ctrl-C", ...: how the grab of one camera ended.
std::string StopText(const GrabResult& result, const GrabOptions& options);
// The summary of one camera's grab under `title`, with the `stopped` line given.
void PrintSummary(const std::string& title, const std::string& stopped, const GrabResult& result,
                  const FrameStore* store, const std::string& time_source, std::ostream& out);
// Arms the start condition and waits for it; false when Ctrl-C came first.
bool WaitForStart(InputTrigger& trigger, const GrabOptions& options, ModuleDebugOutput& debug,
                  std::ostream& out);
// The limits of --frames, --duration, --timeout and --drop-late.
GrabLimits LimitsOf(const GrabOptions& options);
// With --start-on or --stop-on: makes the trigger on the module's input lines, waits for the
// start condition, and arms the stop condition as the limits' stop signal. False when Ctrl-C
// came before the start condition was met.
// Each line is read once first: one that gives no level is a failure (HostError).
bool ArmInputTriggers(const Grabber& grabber, const GrabberModule& module,
                      const GrabOptions& options, ModuleDebugOutput& debug, std::ostream& out,
                      std::unique_ptr<InputTrigger>& trigger, GrabLimits& limits);
// The time source of the grabber's last grab and, with a plug-in, the status it reports.
std::string DescribeTimeSource(const Grabber& grabber, const ModuleDebugOutput& debug);
// Sets the region and says when the camera did not take it as asked: bounded to the sensor, or
// refused, keeping the region it had.
void SetRegionOfInterest(Grabber& grabber, const RegionOfInterest& roi, std::ostream& out);

// `tvnhost grab` with --camera (several cameras on one timeline), --stats or --metrics.
ExitCode RunRecording(const CommonOptions& common, const GrabOptions& options,
                      ModuleDebugOutput& debug, std::ostream& out);

}  // namespace tvnhost
