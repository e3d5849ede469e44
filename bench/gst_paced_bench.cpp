// tvnjaisrc against tvnhost's own grab loop, with the simulated camera paced at 1,000 frames per
// second of the full 1024 x 768 Mono8 sensor, one run each in this process: the frames lost
// (counted by the images' frame counters and as the camera reports them at the stop) and the
// processor time per frame of everything but the camera's thread. The element copies each image
// once into its buffer and pushes it to a fakesink; tvnhost's loop reads and releases it.
// bench/README.md has the figures.
//   gst_paced_bench [--frames N] [--rate R]

#include <gst/gst.h>

#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "grab_session.h"
#include "host_cpu.h"
#include "loaded_grabber.h"
#include "platform/current_process.h"
#include "run_environment.h"
#include "sdk/sim/sim_control.h"

namespace {

std::filesystem::path BinFolder() {
    return std::filesystem::path(tvn::platform::CurrentExecutablePath()).parent_path();
}

using tvn::bench::HostCpu;

struct Result {
    uint64_t frames = 0;
    uint64_t counted_lost = 0;  // by the frame counters (the element's run only)
    int64_t reported_lost = -1;
    double cpu_us_per_frame = 0;
};

// The frame counters the fakesink sees.
struct Counters {
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t frames = 0;
};

void OnHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
    auto& counters = *static_cast<Counters*>(data);
    uint64_t counter = 0;
    gst_buffer_extract(buffer, tvn::sim::kFrameCounterOffset, &counter, sizeof counter);
    if (counters.frames++ == 0) counters.first = counter;
    counters.last = counter;
}

Result RunElement(uint64_t frames) {
    const std::string description = "tvnjaisrc num-buffers=" + std::to_string(frames) +
                                    " name=source ! fakesink sync=false signal-handoffs=true "
                                    "name=sink";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (pipeline == nullptr) throw std::runtime_error(error->message);
    Counters counters;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), &counters);
    const HostCpu cpu;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool failed = GST_MESSAGE_TYPE(end) == GST_MESSAGE_ERROR;
    gst_message_unref(end);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    Result result;
    result.cpu_us_per_frame = cpu.Seconds() * 1e6 / static_cast<double>(counters.frames);
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    GstStructure* stats = nullptr;
    g_object_get(source, "stats", &stats, nullptr);
    gint64 lost = -1;
    gst_structure_get_int64(stats, "lost-frames", &lost);
    gst_structure_free(stats);
    gst_object_unref(source);
    gst_object_unref(bus);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    if (failed) throw std::runtime_error("the pipeline failed");
    result.frames = counters.frames;
    result.counted_lost = counters.last - counters.first + 1 - counters.frames;
    result.reported_lost = lost;
    return result;
}

Result RunTvnhostLoop(uint64_t frames) {
    tvnhost::CommonOptions common;
    common.module = BinFolder() / tvnhost::ModuleFileName();
    common.registry = "Software\\Tavrin\\gst_paced_bench\\";
    std::ostringstream quiet;
    tvnhost::ModuleDebugOutput debug(false, quiet);
    tvnhost::LoadedGrabber loaded(common);
    tvnhost::ProgressDisplay progress(tvnhost::ProgressDisplay::Mode::kNone, quiet);
    tvnhost::GrabLimits limits;
    limits.frames = frames;
    const HostCpu cpu;
    tvnhost::GrabSession session(loaded.grabber(), 8, limits, nullptr, debug, progress);
    const tvnhost::GrabResult grab = session.Run();
    if (grab.failure_code) throw std::runtime_error(grab.failure);
    Result result;
    result.frames = grab.statistics.frames();
    result.cpu_us_per_frame = cpu.Seconds() * 1e6 / static_cast<double>(result.frames);
    result.reported_lost = grab.lost_frames.value_or(-1);
    return result;
}

void Report(const char* name, const Result& result, bool counted) {
    std::cout << std::left << std::setw(12) << name << std::right << std::setw(8) << result.frames
              << " frames, lost " << std::setw(4)
              << (counted ? std::to_string(result.counted_lost) : std::string("-"))
              << " by the counters, " << std::setw(4) << result.reported_lost << " as reported, "
              << std::fixed << std::setprecision(1) << result.cpu_us_per_frame
              << " us of processor time a frame\n";
}

// The whole run; main only turns an exception into a message.
int Run(int argc, char** argv) {
    CLI::App app{"tvnjaisrc against tvnhost's grab loop on the paced simulated camera"};
    uint64_t frames = 10'000;
    double rate = 1'000;
    app.add_option("--frames", frames, "frames a run")->check(CLI::PositiveNumber);
    app.add_option("--rate", rate, "the camera's frames per second")
        ->check(CLI::Range(1.0, 1'000'000.0));
    CLI11_PARSE(app, argc, argv);
    const tvn::bench::ScopedRunEnvironment environment("gst_paced_bench");
    const tvn::sim::ScopedWorld world;
    gst_init(&argc, &argv);
    const auto plugin = BinFolder() / "gstreamer-1.0" / "libgsttvnjai.so";
    GstPlugin* loaded = gst_plugin_load_file(plugin.c_str(), nullptr);
    if (loaded == nullptr) throw std::runtime_error("cannot load " + plugin.string());
    gst_object_unref(loaded);
    tvn::sim::Control::MinimalFill(true);
    tvn::sim::Control::PacedRate(rate);
    std::cout << frames << " frames a run at " << rate << " frames/s, 1024 x 768 Mono8\n";
    Report("tvnjaisrc:", RunElement(frames), true);
    Report("tvnhost:", RunTvnhostLoop(frames), false);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "gst_paced_bench: " << error.what() << '\n';
        return 1;
    }
}
