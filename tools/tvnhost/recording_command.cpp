// `tvnhost grab` of several cameras on one timeline, and any grab with live figures.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "camera_choice.h"
#include "camera_figures.h"
#include "feature_catalogue.h"
#include "fixed_text.h"
#include "grab_command.h"
#include "grab_together.h"
#include "host_error.h"
#include "interrupt.h"
#include "loaded_grabber.h"
#include "metrics_server.h"
#include "metrics_text.h"
#include "output_file.h"
#include "path_text.h"
#include "stats_line.h"
#include "timeline_pairing.h"

namespace tvnhost {
namespace {

// The least time between two publications while the grab runs; the final figures do not wait for
// it.
constexpr auto kStatsEvery = std::chrono::seconds(1);

// One camera of the recording and everything its grab uses, in the order they must go.
struct CameraGrab {
    std::unique_ptr<LoadedGrabber> loaded;
    CameraChoice camera;
    // Null when no output folder was asked for; the figures then carry neither bytes written nor
    // free disk space.
    std::unique_ptr<FrameStore> store;
    std::optional<CatalogueFeature> temperature;
    // Its own capture of the module's debug output, for its lost-frame count; the lines are
    // shown through the host's own.
    std::unique_ptr<ModuleDebugOutput> debug;
    std::unique_ptr<ProgressDisplay> quiet;
    // Declared after the grabber, store, debug capture and display it is built on, so it is
    // destroyed before them. It is null until RunRecording creates it, and FiguresOf and
    // ProgressLine use it without a check, so neither may run earlier.
    std::unique_ptr<GrabSession> session;
    // For the rate since the figures before.
    uint64_t frames_before = 0;
};

// Searches the whole catalogue once per camera before the grab, so that each later set of figures
// reads a single value. A camera without the feature gives no value, which is not an error.
std::optional<CatalogueFeature> FindTemperature(const Grabber& grabber) {
    for (const CatalogueFeature& feature : ReadCatalogue(grabber.advanced())) {
        if (feature.name == "DeviceTemperature") return feature;
    }
    return std::nullopt;
}

// The feature's kind chooses the call: an integer feature is read as LONG and widened, any other
// kind is read as double. A missing feature or a failed read gives no value instead of throwing,
// so a temperature that cannot be read does not end the recording.
std::optional<double> ReadTemperature(const Grabber& grabber,
                                      const std::optional<CatalogueFeature>& feature) {
    if (!feature) return std::nullopt;
    if (KindName(feature->kind) == "integer") {
        LONG value = 0;
        if (FAILED(grabber.advanced()->GetIntegerValue(feature->group, feature->key, &value))) {
            return std::nullopt;
        }
        return static_cast<double>(value);
    }
    double value = 0;
    if (FAILED(grabber.advanced()->GetDoubleValue(feature->group, feature->key, &value))) {
        return std::nullopt;
    }
    return value;
}

// Takes the live figures and moves `frames_before` on, so the rate covers the time since the
// previous call. With 120 frames before, 180 now and 2 seconds between, it is 30 frames per
// second. An extra call between two publications would take frames away from the next rate.
// `buffers` is left for the caller to fill in.
CameraFigures FiguresOf(CameraGrab& grab, double elapsed, double since_before) {
    CameraFigures figures;
    figures.serial = grab.camera.serial;
    figures.model = grab.camera.model;
    figures.elapsed_seconds = elapsed;
    const GrabProgress progress = grab.session->Progress();
    figures.frames = progress.frames;
    // Guards the division: a caller that has no interval passes 0 and the rate keeps its default.
    if (since_before > 0) {
        figures.frames_per_second =
            static_cast<double>(progress.frames - grab.frames_before) / since_before;
    }
    grab.frames_before = progress.frames;
    figures.lost_frames = static_cast<int64_t>(progress.missing_by_stamps);
    figures.queue_overruns = progress.queue_overruns;
    figures.read_overruns = progress.read_waits;
    figures.dropped = progress.dropped;
    LONG filled = 0;
    grab.loaded->grabber().usage()->GetCurrentUsage(&filled);
    figures.buffers_filled = filled;
    if (grab.store) {
        figures.bytes_written = grab.store->bytes_written();
        std::error_code error;
        // The overload with an error code does not throw for a failed query; the free space is
        // then just left out of the figures.
        const auto space = std::filesystem::space(grab.store->folder(), error);
        if (!error) figures.free_disk_bytes = space.available;
    }
    figures.device_temperature = ReadTemperature(grab.loaded->grabber(), grab.temperature);
    return figures;
}

// The figures after the grab: the summary's counts.
CameraFigures FinalFigures(CameraGrab& grab, const GrabResult& result, double elapsed) {
    // The 0 skips the live rate, which the result's own rate replaces below. Bytes written, free
    // disk space and temperature have no counterpart in the result and stay as read here, after
    // the grab.
    CameraFigures figures = FiguresOf(grab, elapsed, 0);
    figures.frames = result.statistics.frames();
    figures.frames_per_second = result.statistics.frames_per_second().value_or(0);
    // When the result has no lost-frame count, the one derived from the stamps in FiguresOf
    // stands.
    figures.lost_frames = result.lost_frames.value_or(figures.lost_frames);
    figures.queue_overruns = result.queue_overruns;
    figures.read_overruns = result.read_waits;
    figures.dropped = result.dropped;
    figures.buffers_filled = result.left_at_stop;
    figures.buffers = result.buffers;
    figures.final = true;
    return figures;
}

// The statistics file and the metrics endpoint, fed from the host's own thread.
class LiveFigures {
public:
    // Each output is created only when its option is given; a null pointer means it is off, and
    // the other methods test for that.
    explicit LiveFigures(const GrabOptions& options) {
        if (options.stats) {
            stats_ =
                std::make_unique<OutputFile>(*options.stats, OutputFile::Buffering::kUnbuffered);
        }
        if (options.metrics) metrics_ = std::make_unique<MetricsServer>(*options.metrics);
    }

    const MetricsServer* metrics() const { return metrics_.get(); }

    // Publishes the figures; the file takes a line per camera at most once a second, and every
    // final line.
    void Publish(const std::vector<CameraFigures>& cameras) {
        // The once-a-second limit is not kept here: each call writes a line for every camera
        // passed in, so the caller has to space the calls.
        if (metrics_) metrics_->Publish(MetricsText(cameras));
        if (!stats_) return;
        std::string lines;
        for (const CameraFigures& camera : cameras) lines += StatsLine(camera);
        stats_->Write(lines);
    }
    void Close() {
        if (stats_) stats_->Close();
    }
    bool any() const { return stats_ || metrics_; }

private:
    std::unique_ptr<OutputFile> stats_;
    std::unique_ptr<MetricsServer> metrics_;
};

// For cameras A and B with 12 and 11 frames the line starts "grab: A 12, B 11," and ends with the
// elapsed time. It reads each session's progress, so all sessions must exist.
std::string ProgressLine(const std::vector<CameraGrab>& grabs, double elapsed) {
    std::string line = "grab:";
    for (const CameraGrab& grab : grabs) {
        line +=
            " " + grab.camera.serial + " " + std::to_string(grab.session->Progress().frames) + ",";
    }
    return line + " " + Fixed(elapsed, 1) + " s";
}

// Loads one grabber per camera asked for, each switched to its camera; without --camera one
// grabber on the camera its Load takes.
std::vector<CameraGrab> LoadCameras(const CommonOptions& common, const GrabOptions& options) {
    std::vector<CameraGrab> grabs;
    // The list of cameras is read through a loaded grabber, so one is needed before the names can
    // be checked. It is not wasted: it becomes the grabber of the first camera wanted.
    auto first = std::make_unique<LoadedGrabber>(common);
    const std::vector<CameraChoice> choices = ReadCameraChoices(first->grabber());
    std::vector<CameraChoice> wanted;
    for (const std::string& text : options.cameras) {
        const auto camera = FindCamera(choices, text);
        if (!camera) {
            throw HostError(ExitCode::kUsage, "--camera: no camera is '" + text +
                                                  "' (a position, serial number or "
                                                  "\"model [serial]\" that 'tvnhost cameras' "
                                                  "lists)");
        }
        // Compares the choices' values, not the texts given, because one camera can be named by
        // its position in one option and by its serial number in another.
        if (std::any_of(wanted.begin(), wanted.end(),
                        [&](const CameraChoice& c) { return c.value == camera->value; })) {
            throw HostError(ExitCode::kUsage,
                            "--camera: the camera " + camera->name + " is given twice");
        }
        wanted.push_back(*camera);
    }
    if (wanted.empty()) {
        LONG current = 0;
        first->grabber().settings()->GetCurrentChoice(0, &current);
        const auto camera = FindCamera(choices, std::to_string(current));
        wanted.push_back(camera.value_or(CameraChoice{current, "camera", "camera", "camera"}));
    }
    // Runs only after every name has been resolved, so a mistyped or repeated camera is reported
    // before any camera is switched. The grabs keep the order of the options; results, timeline
    // columns and summaries are matched to them by index.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        CameraGrab grab;
        grab.loaded = i == 0 ? std::move(first) : std::make_unique<LoadedGrabber>(common);
        SwitchToCamera(grab.loaded->grabber(), wanted[i]);
        grab.camera = wanted[i];
        grabs.push_back(std::move(grab));
    }
    return grabs;
}

// How one camera's grab ended: by its own limit, or with the camera whose grab ended first.
std::string CameraStopText(const std::vector<CameraGrab>& grabs,
                           const std::vector<GrabResult>& results, std::size_t index,
                           const GrabOptions& options,
                           const std::optional<std::size_t>& first_to_end, bool trigger_fired) {
    const GrabResult& result = results[index];
    // Names another camera only if this one was stopped by the signal, no stop trigger fired and a
    // different camera ended first. If camera 0 reaches its limit and camera 1 is then stopped,
    // camera 1 reads "with" and the name of camera 0, or says that camera 0's grab failed if it
    // has a failure code. Every other case gets the camera's own stop text.
    if (result.stop != GrabResult::Stop::kSignal || trigger_fired || !first_to_end ||
        *first_to_end == index) {
        return StopText(result, options);
    }
    const std::string& other = grabs[*first_to_end].camera.name;
    return results[*first_to_end].failure_code ? "when the grab of " + other + " failed"
                                               : "with " + other;
}

// A cell names the frame by its number in the camera's frames.csv.
void WriteTimeline(const std::filesystem::path& path, const std::vector<CameraGrab>& grabs,
                   const std::vector<GrabResult>& results, const std::vector<TimelineRow>& rows) {
    OutputFile file(path);
    std::string header = "time_us";
    for (const CameraGrab& grab : grabs) header += "," + grab.camera.serial;
    file.Write(header + ",spread_us\n");
    for (const TimelineRow& row : rows) {
        std::string line = std::to_string(row.time_us);
        // A row holds one optional entry per camera, in the order of the header. The entry is an
        // index into that camera's grabbed frames, which `frame_numbers` turns into the number
        // written. With a frame only from the second of two cameras, index 4 numbered 7, a row at
        // 1000 without a spread becomes "1000,,7,": empty cells keep the columns aligned.
        for (std::size_t c = 0; c < row.frames.size(); ++c) {
            line += ",";
            if (row.frames[c]) line += std::to_string(results[c].frame_numbers[*row.frames[c]]);
        }
        line += ",";
        if (row.spread_us) line += std::to_string(*row.spread_us);
        file.Write(line + "\n");
    }
    file.Close();
}

std::vector<CameraTimes> TimesOf(const std::vector<GrabResult>& results) {
    std::vector<CameraTimes> cameras;
    for (const GrabResult& result : results) {
        const auto intervals = result.statistics.intervals();
        // The median interval goes along with the stamps for the pairing; 0 stands for a camera
        // whose statistics have no intervals.
        cameras.push_back({result.statistics.stamps(), intervals ? intervals->median : 0});
    }
    return cameras;
}

}  // namespace

// Sets up all cameras, runs their sessions together and then reports on each. Errors that arise
// once the grab has started are held back until the summaries and the timeline are out, so a
// failure in one camera does not hide what the others recorded. At the end one is thrown: the
// first failed camera's, else the timeline file's, else that of the live figures.
ExitCode RunRecording(const CommonOptions& common, const GrabOptions& options,
                      ModuleDebugOutput& debug, std::ostream& out) {
    const bool several = !options.cameras.empty();
    // What can be found wrong is found before the cameras are touched.
    if (options.out) CreateOutputFolder(*options.out);
    LiveFigures live(options);
    if (live.metrics() != nullptr)
        out << "metrics: " << live.metrics()->url() << '\n' << std::flush;

    std::vector<CameraGrab> grabs = LoadCameras(common, options);
    debug.Relay();
    for (CameraGrab& grab : grabs) {
        Grabber& grabber = grab.loaded->grabber();
        if (options.roi) SetRegionOfInterest(grabber, *options.roi, out);
        if (options.out) {
            // Several cameras each get a subfolder named by serial number, which keeps their files
            // apart; a single grab without --camera writes straight into the folder.
            grab.store = std::make_unique<FrameStore>(several ? *options.out / grab.camera.serial
                                                              : *options.out);
            // The format is read after the region of interest is set, so the store begins with the
            // image size that will really arrive.
            grab.store->Begin(grabber.ReadImageFormat());
            if (options.png_level) grab.store->SetPngLevel(*options.png_level);
        }
        grab.temperature = FindTemperature(grabber);
        grab.debug = std::make_unique<ModuleDebugOutput>(false, out);
        grab.quiet = std::make_unique<ProgressDisplay>(ProgressDisplay::Mode::kNone, out);
    }

    InstallInterruptHandler();
    GrabLimits limits = LimitsOf(options);
    // The module's I/O functions watch the lines of the camera opened last.
    std::unique_ptr<InputTrigger> trigger;
    // False ends the command successfully before any session is built, so neither a summary nor a
    // timeline follows.
    if (!ArmInputTriggers(grabs.back().loaded->grabber(), grabs.back().loaded->module(), options,
                          debug, out, trigger, limits)) {
        return ExitCode::kSuccess;
    }

    GrabTogether together(grabs.size());
    std::vector<GrabSession*> sessions;
    for (CameraGrab& grab : grabs) {
        // The session is given references and pointers to objects that `grabs` owns, and
        // `sessions` below holds plain pointers to the sessions themselves. `grabs` must therefore
        // stay alive and keep its elements until the run is over.
        grab.session = std::make_unique<GrabSession>(grab.loaded->grabber(), options.buffers,
                                                     together.LimitsFor(limits), grab.store.get(),
                                                     *grab.debug, *grab.quiet);
        sessions.push_back(grab.session.get());
    }

    ProgressDisplay progress(ProgressMode(options.progress), out);
    const auto start = std::chrono::steady_clock::now();
    auto published = start;
    const auto seconds_since = [](std::chrono::steady_clock::time_point from,
                                  std::chrono::steady_clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    std::optional<HostError> live_failure;
    // Passed to together.Run as its callback. Every call refreshes the progress line and relays
    // the debug output; figures are gathered only when a second has passed since the last ones.
    // With figures published at 10.0 s, a call at 10.7 s stops early, one at 11.2 s publishes
    // rates over 1.2 s, and the next follows no sooner than 12.2 s.
    const auto tick = [&] {
        const auto now = std::chrono::steady_clock::now();
        progress.Update(ProgressLine(grabs, seconds_since(start, now)));
        debug.Relay(&progress);
        if (!live.any() || now - published < kStatsEvery || live_failure) return;
        std::vector<CameraFigures> figures;
        for (CameraGrab& grab : grabs) {
            figures.push_back(
                FiguresOf(grab, seconds_since(start, now), seconds_since(published, now)));
            // While the grab runs, the buffer count is the number asked for; FinalFigures replaces
            // it with the result's.
            figures.back().buffers = options.buffers;
        }
        // Has to follow the loop, which measures each camera's rate from the old value; moved
        // before it, the interval would be 0 and no rate would be given.
        published = now;
        try {
            live.Publish(figures);
        } catch (const HostError& error) {
            live_failure = error;  // the grab goes on; the failure is reported after it
        }
    };
    std::vector<GrabResult> results = together.Run(sessions, tick);
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        // A grab that failed before it started has only its camera's format and buffer count.
        if (results[i].buffers == 0) {
            results[i].format = grabs[i].loaded->grabber().ReadImageFormat();
            results[i].buffers = options.buffers;
        }
    }
    progress.Finish();
    const double elapsed = seconds_since(start, std::chrono::steady_clock::now());

    std::vector<CameraFigures> final_figures;
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        final_figures.push_back(FinalFigures(grabs[i], results[i], elapsed));
    }
    // After a live failure the final figures are not published either, and the first error is the
    // one kept.
    if (!live_failure) {
        try {
            live.Publish(final_figures);
            live.Close();
        } catch (const HostError& error) {
            live_failure = error;
        }
    }

    // Counts only a trigger meant to stop the grab. It makes CameraStopText give each camera its
    // own stop text instead of naming whichever camera happened to end first.
    const bool trigger_fired = trigger && options.stop_on && trigger->Fired();
    std::optional<HostError> failure;
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        const GrabResult& result = results[i];
        const std::string title =
            several ? "grab summary of " + grabs[i].camera.name : std::string("grab summary");
        PrintSummary(
            title,
            CameraStopText(grabs, results, i, options, together.first_to_end(), trigger_fired),
            result, grabs[i].store.get(),
            DescribeTimeSource(grabs[i].loaded->grabber(), *grabs[i].debug), out);
        // Keeps the first failure in camera order, while the loop goes on to print the remaining
        // summaries.
        if (result.failure_code && !failure)
            failure = HostError(*result.failure_code, result.failure);
    }
    if (several) {
        const std::vector<TimelineRow> rows = PairTimeline(TimesOf(results));
        // Without a value there is no spread to summarise: the count of rows with every camera is
        // printed as 0 and the spread line is left out.
        const auto spread = SummariseSpread(rows);
        out << "timeline\n"
            << "  rows:         " << rows.size() << ", " << (spread ? spread->paired_rows : 0)
            << " with a frame of every camera\n";
        if (spread) {
            out << "  spread:       minimum " << Milliseconds(spread->minimum_us) << ", median "
                << Milliseconds(spread->median_us) << ", maximum "
                << Milliseconds(spread->maximum_us) << " (the stamps of a row apart)\n";
        }
        if (options.out) {
            try {
                WriteTimeline(*options.out / "timeline.csv", grabs, results, rows);
                out << "  written:      timeline.csv, in " << PathText(*options.out) << '\n';
            } catch (const HostError& error) {
                // A camera's failure outranks a timeline file that could not be written, so it is
                // not overwritten.
                if (!failure) failure = error;
            }
        }
    }
    if (failure) throw *failure;
    if (live_failure) throw *live_failure;
    return ExitCode::kSuccess;
}

}  // namespace tvnhost
