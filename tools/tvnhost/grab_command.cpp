/*
 * Runs the grab of one camera from its options to the printed summary, and holds the steps that a
 * recording can share. RunGrab opens the output folder, loads the grabber, sets the region, waits
 * for the input lines and runs a GrabSession; grabs with cameras, statistics or metrics asked for
 * go to RunRecording instead. The stop condition reaches the session as callbacks inside
 * GrabLimits, which the session polls while it grabs. The module's debug output ties the steps
 * together: it shows whether watching a line has failed and which time source the last start used.
 * A failed grab still gets its summary before the error is thrown.
 */
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "fixed_text.h"
#include "frame_store.h"
#include "grab_command.h"
#include "grab_session.h"
#include "host_error.h"
#include "input_level.h"
#include "input_trigger.h"
#include "interrupt.h"
#include "loaded_grabber.h"
#include "path_text.h"
#include "terminal.h"
#include "time_source_report.h"

namespace tvnhost {

std::string Milliseconds(int64_t microseconds) {
    return Fixed(static_cast<double>(microseconds) / 1000.0, 3) + " ms";
}

ProgressDisplay::Mode ProgressMode(GrabOptions::Progress progress) {
    switch (progress) {
        case GrabOptions::Progress::kTerminal:
            return ProgressDisplay::Mode::kTerminal;
        case GrabOptions::Progress::kLines:
            return ProgressDisplay::Mode::kLines;
        case GrabOptions::Progress::kNone:
            return ProgressDisplay::Mode::kNone;
        case GrabOptions::Progress::kAuto:
            // Only kAuto leaves the switch, to be decided by whether standard output is a
            // terminal, whatever stream the text itself goes to.
            break;
    }
    return StandardOutputIsTerminal() ? ProgressDisplay::Mode::kTerminal
                                      : ProgressDisplay::Mode::kLines;
}

std::string StopText(const GrabResult& result, const GrabOptions& options) {
    switch (result.stop) {
        case GrabResult::Stop::kFrames:
            // The session reports kFrames when no other reason ended it, so the frame limit may be
            // unset here.
            return options.frames ? "after " + std::to_string(*options.frames) + " frames"
                                  : "after every queued buffer";
        case GrabResult::Stop::kDuration:
            // The session gives kDuration only when its limits hold a duration, and LimitsOf
            // copies that from the options, so the optional must be filled for this case.
            return "after " + Shortest(*options.seconds) + " s";
        case GrabResult::Stop::kInterrupt:
            return "by " + InterruptName();
        case GrabResult::Stop::kSignal:
            return "by the stop condition (" + options.stop_on.value_or("") + " on input line " +
                   std::to_string(options.stop_line) + ")";
        case GrabResult::Stop::kFailure:
            // A recorded failure replaces an earlier stop reason in the session's result: a grab
            // interrupted by the user whose acquisition then fails to stop reads "by an error".
            break;
    }
    return "by an error";
}

// The session puts each image it has read either into the statistics or into the dropped count, so
// the frames line leaves the dropped ones out. A null store means that nothing was saved, and the
// lines about files are skipped.
void PrintSummary(const std::string& title, const std::string& stopped, const GrabResult& result,
                  const FrameStore* store, const std::string& time_source, std::ostream& out) {
    const ImageFormat& f = result.format;
    const FrameStatistics& statistics = result.statistics;
    out << title << '\n'
        << "  stopped:      " << stopped << '\n'
        << "  frames:       " << statistics.frames() << '\n'
        << "  image:        " << f.width << " x " << f.height << " at (" << f.x_offset << ", "
        << f.y_offset << "), " << f.bits_per_pixel << " bits per pixel, bit depth " << f.bit_depth
        << ", format " << f.format_code << " (" << FormatCodeName(f.format_code) << "), "
        << f.image_bytes << " bytes\n";
    out << "  frame rate:   ";
    if (const auto fps = statistics.frames_per_second()) {
        out << Fixed(*fps, 2) << " fps by the time stamps";
    } else {
        out << "(needs two frames)";
    }
    // The wall time runs from just after acquisition started until the threads have ended;
    // stopping acquisition and freeing the buffers are not in it.
    out << "; " << Fixed(result.wall_seconds, 2) << " s in all\n";
    if (const auto intervals = statistics.intervals()) {
        out << "  intervals:    minimum " << Milliseconds(intervals->minimum) << ", median "
            << Milliseconds(intervals->median) << ", maximum " << Milliseconds(intervals->maximum)
            << '\n';
    }
    if (statistics.backwards() > 0) {
        out << "  out of order: " << statistics.backwards()
            << " time stamps earlier than the one before\n";
    }
    out << "  time source:  " << time_source << '\n';
    // Both counts are of calls that returned S_FALSE because they had to wait. They show which
    // side was slow and are not numbers of lost images.
    out << "  overruns:     " << result.queue_overruns
        << " while queueing (every buffer was queued or filled), " << result.read_waits
        << " while reading (no image was ready)\n"
        << "  buffers:      " << result.buffers << ", at most " << result.maximum_usage
        << " filled at once\n"
        << "  dropped:      " << result.dropped << " (read but not saved)";
    // Read after acquisition has stopped, when the buffers flushed by the stop are counted too, so
    // this can exceed the number of images that were really waiting.
    if (result.left_at_stop > 0) {
        out << "; " << result.left_at_stop << " unread or unfilled at stop";
    }
    out << '\n' << "  lost frames:  ";
    // Tests whether there is a count, not whether it is above zero: a reported 0 prints as 0, and
    // only a missing count prints "not reported".
    if (result.lost_frames) {
        out << *result.lost_frames << " (reported by the camera)\n";
    } else {
        out << "not reported\n";
    }
    if (result.packets) {
        out << "  packets:      " << result.packets->resent << " resent, "
            << result.packets->missing << " missing (reported by Aravis)\n";
    }
    if (store != nullptr) {
        out << "  written:      ";
        if (store->png_files() > 0) out << store->png_files() << " PNG files, ";
        // With no files at all the raw count is still printed, so an empty grab reads "0 raw files
        // with JSON descriptions" instead of naming only the folder.
        if (store->raw_files() > 0 || store->png_files() == 0) {
            out << store->raw_files() << " raw files with JSON descriptions, ";
        }
        // A frames.csv that lost a row is not claimed as written.
        if (store->csv_complete()) out << "frames.csv, ";
        out << "in " << PathText(store->folder()) << '\n';
        if (!store->csv_complete()) {
            out << "  incomplete:   frames.csv, which lists only the first " << store->csv_rows()
                << " frames\n";
        }
        if (store->raw_for_planes() > 0) {
            out << "  note:         " << store->raw_for_planes()
                << " planar images kept raw: their colour planes overlap\n";
        }
    }
}

namespace {

// Equal texts mean four equal numbers, which lets SetRegionOfInterest compare regions as strings.
std::string RegionText(int32_t width, int32_t height, int32_t x, int32_t y) {
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
           std::to_string(y);
}

}  // namespace

void SetRegionOfInterest(Grabber& grabber, const RegionOfInterest& roi, std::ostream& out) {
    // Has to be read before the call, since it is the only record of the region the camera had.
    // With 640x480+0+0 before and 4000x3000+0+0 asked for, a result of 1920x1080+0+0 is reported
    // as bounded, and 640x480+0+0 as refused.
    const ImageFormat before = grabber.ReadImageFormat();
    CheckedCall("setting the region of interest", [&] {
        return grabber.image()->SetROI(roi.width, roi.height, roi.x_offset, roi.y_offset);
    });
    const ImageFormat set = grabber.ReadImageFormat();
    const std::string asked = RegionText(roi.width, roi.height, roi.x_offset, roi.y_offset);
    const std::string now = RegionText(set.width, set.height, set.x_offset, set.y_offset);
    if (now == asked) return;
    if (now == RegionText(before.width, before.height, before.x_offset, before.y_offset)) {
        out << "The camera refused the region of interest " << asked << " and kept " << now
            << ".\n";
    } else {
        out << "The camera bounded the region of interest " << asked << " to " << now << ".\n";
    }
}

namespace {

std::string LineLabel(const InputTrigger& trigger, int line) {
    return "input line " + std::to_string(line) + " (" + trigger.LineName(line) + ")";
}

// A line that gives no level would be watched for ever without a word: it is read once first.
void CheckLineReadable(const Grabber& grabber, const InputTrigger& trigger, int line) {
    if (ReadInputLevel(grabber, trigger.LineMask(line)) == InputLevel::kUnreadable) {
        throw HostError(
            ExitCode::kFailure,
            LineLabel(trigger, line) + " cannot be read: the camera gives no level for it");
    }
}

// Why the watch armed when the module had written `armed_at` lines has ended; empty while it
// goes on.
std::string WatchFailure(const InputTrigger& trigger, int line, const ModuleDebugOutput& debug,
                         std::size_t armed_at) {
    // Only lines written from armed_at on count: with a mark of 12, a failure among the first 12
    // lines belongs to an earlier watch and is passed over.
    if (!debug.MonitoringFailedSince(armed_at)) return {};
    return LineLabel(trigger, line) +
           " could not be read: the module stopped watching it (Pooling ended because IO Error)";
}

}  // namespace

bool WaitForStart(InputTrigger& trigger, const GrabOptions& options, ModuleDebugOutput& debug,
                  std::ostream& out) {
    // The wait is cut into ticks of 100 ms, so that debug output, a failed watch and Ctrl-C are
    // noticed between them.
    constexpr uint32_t kTickMs = 100;
    // Both optionals are used unchecked: start_on must be set, which ArmInputTriggers tests, and
    // must hold a condition that ParseLineCondition accepts.
    const LineCondition start = *ParseLineCondition(*options.start_on);
    const std::string what =
        std::string(LineConditionName(start)) + " on " + trigger.LineName(options.start_line);
    trigger.StoreStart(start, options.start_line);
    // The mark is taken before arming, so that a failure the module reports straight after Arm
    // still lies behind it. Taken later, it could miss that line and the wait would go on.
    const std::size_t armed_at = debug.LineCount();
    trigger.Arm(start, options.start_line, options.input_delay_ms);
    // Flushed because the wait may be long and the user should see what it is for.
    out << "waiting for " << what << " to start grabbing\n" << std::flush;
    while (!trigger.Wait(kTickMs)) {
        debug.Relay();
        if (const std::string failure = WatchFailure(trigger, options.start_line, debug, armed_at);
            !failure.empty()) {
            trigger.Disarm();
            throw HostError(ExitCode::kFailure, failure);
        }
        // Checked after the watch failure, so if both happen in one tick the failure is thrown and
        // the interrupt is not reported.
        if (InterruptCount() > 0) {
            trigger.Disarm();
            out << "interrupted by " << InterruptName() << " before the start condition was met\n";
            return false;
        }
    }
    out << "start condition met: " << what << '\n';
    // The trigger is still armed on this way out; ArmInputTriggers then arms it for the stop
    // condition or disarms it.
    return true;
}

GrabLimits LimitsOf(const GrabOptions& options) {
    // The stop callbacks stay unset here and are added by ArmInputTriggers. An unset frame count
    // makes the session queue buffers until something else stops it.
    GrabLimits limits;
    limits.frames = options.frames;
    limits.seconds = options.seconds;
    limits.image_timeout_seconds = options.timeout_seconds;
    limits.drop_late = options.drop_late;
    return limits;
}

bool ArmInputTriggers(const Grabber& grabber, const GrabberModule& module,
                      const GrabOptions& options, ModuleDebugOutput& debug, std::ostream& out,
                      std::unique_ptr<InputTrigger>& trigger, GrabLimits& limits) {
    // Without a condition the trigger stays null and the limits stay as they were.
    if (!options.start_on && !options.stop_on) return true;
    trigger = std::make_unique<InputTrigger>(module);
    if (options.start_on) CheckLineReadable(grabber, *trigger, options.start_line);
    // The stop line is read before the wait for the start, so that an unreadable one is found at
    // once and not after a long wait.
    if (options.stop_on) CheckLineReadable(grabber, *trigger, options.stop_line);
    if (options.start_on && !WaitForStart(*trigger, options, debug, out)) return false;
    // Armed only after the start condition was met, so what the stop line did before that does not
    // end the grab.
    if (options.stop_on) {
        const LineCondition stop = *ParseLineCondition(*options.stop_on);
        trigger->StoreStop(stop, options.stop_line);
        const std::size_t armed_at = debug.LineCount();
        trigger->Arm(stop, options.stop_line, options.input_delay_ms);
        // The callbacks keep this plain pointer and a reference to debug, so both must outlive the
        // session that calls them; the caller owns the trigger for that reason. The line and the
        // mark are copied, as they end with this function.
        InputTrigger* armed = trigger.get();
        limits.stop_signal = [armed] { return armed->Fired(); };
        limits.stop_signal_failure = [armed, &debug, line = options.stop_line, armed_at] {
            return WatchFailure(*armed, line, debug, armed_at);
        };
    } else {
        trigger->Disarm();
    }
    return true;
}

std::string DescribeTimeSource(const Grabber& grabber, const ModuleDebugOutput& debug) {
    const std::string source = TimeSourceOfLastStart(debug.Lines());
    std::optional<LONG> status;
    // The system clock has no plug-in to ask. For another source, a failed query leaves the status
    // empty, so that it is not mistaken for a reported 0.
    if (source != "system" && !source.starts_with("system (")) {
        LONG reported = 0;
        if (SUCCEEDED(grabber.time_source()->QuerySyncStatus(&reported))) status = reported;
    }
    return TimeSourceSummary(source, status);
}

ExitCode RunGrab(const CommonOptions& common, const GrabOptions& options, ModuleDebugOutput& debug,
                 std::ostream& out) {
    if (!options.cameras.empty() || options.stats || options.metrics) {
        return RunRecording(common, options, debug, out);
    }
    // The output folder is checked before the camera is touched.
    std::unique_ptr<FrameStore> store;
    if (options.out) store = std::make_unique<FrameStore>(*options.out);

    LoadedGrabber loaded(common);
    // Passes on what the module wrote while it was loaded, before the messages of the next steps.
    debug.Relay();
    Grabber& grabber = loaded.grabber();
    if (options.roi) SetRegionOfInterest(grabber, *options.roi, out);
    if (store) {
        // Read after the region is set, because the store takes image size and byte count from
        // this format; an earlier reading would describe the old region.
        store->Begin(grabber.ReadImageFormat());
        if (options.png_level) store->SetPngLevel(*options.png_level);
    }

    // Needed before the wait for the start condition, which polls the interrupt count, as the
    // session does later.
    InstallInterruptHandler();
    GrabLimits limits = LimitsOf(options);
    std::unique_ptr<InputTrigger> trigger;
    if (!ArmInputTriggers(grabber, loaded.module(), options, debug, out, trigger, limits)) {
        // Ctrl-C before the start counts as success and prints no summary. With an output folder,
        // a frames.csv holding only its header stays behind.
        return ExitCode::kSuccess;
    }
    ProgressDisplay progress(ProgressMode(options.progress), out);
    // Declared after the store and the trigger, so it is destroyed before them; it holds plain
    // pointers to both, the trigger's inside the limits.
    GrabSession session(grabber, options.buffers, limits, store.get(), debug, progress);
    const GrabResult result = session.Run();
    PrintSummary("grab summary", StopText(result, options), result, store.get(),
                 DescribeTimeSource(grabber, debug), out);
    // Thrown only after the summary, so that a failed grab still shows what it read and saved. The
    // code is that of the first failure, as later ones do not replace it.
    if (result.failure_code) throw HostError(*result.failure_code, result.failure);
    return ExitCode::kSuccess;
}

}  // namespace tvnhost
