// tvnjaisrc in gst-launch-1.0 pipelines, as a user runs them, each in a process of its own on
// the built-in simulated cameras; the files read back and set beside a tvnhost grab of the same
// camera.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_environment.h"
#include "tvnhost/tvnhost_run.h"

namespace {

using tvnhost::test::NewFolder;
using tvnhost::test::RunProgram;

// Used for the pipeline and for the tvnhost grab alike, since the test compares their interval
// counts: 12 frames give 11 intervals.
constexpr int kFrames = 12;

// Splits the pipeline at spaces and passes each piece as an argument of its own, with no quoting,
// so a path in it must not contain a space. Repeated spaces add no empty arguments.
tvnhost::test::TvnhostRun GstLaunch(const std::string& pipeline) {
    std::vector<std::string> arguments{"-q"};
    size_t begin = 0;
    while (begin < pipeline.size()) {
        const size_t end = std::min(pipeline.find(' ', begin), pipeline.size());
        if (end > begin) arguments.push_back(pipeline.substr(begin, end - begin));
        begin = end + 1;
    }
    // The search path is the folder of the plugin under test, which lets gst-launch-1.0 find the
    // element.
    const std::string plugins = std::filesystem::path(TVN_GST_PLUGIN).parent_path().string();
    return RunProgram(TVN_GST_LAUNCH, arguments, {{"GST_PLUGIN_PATH", plugins}});
}

// A registry path as gst-launch-1.0 takes it: its backslashes escaped, without the last one
// (which would escape the space after it; the element adds it back).
std::string LaunchRegistry() {
    std::string path = tvn::test::UniqueRegistryPath();
    path.pop_back();
    std::string escaped;
    for (const char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

// Waits until `tvnhost cameras` shows every camera in use.
void WaitUntilEveryCameraIsInUse(const std::string& registry) {
    // Each round runs tvnhost once, so the limit is checked between runs and not during one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Both conditions are needed: output without any camera line also lacks " free " and would
        // otherwise pass as all taken.
        const auto run = tvnhost::test::RunTvnhost({"--registry", registry, "cameras"});
        if (run.out.find(" free ") == std::string::npos &&
            run.out.find(" in use ") != std::string::npos) {
            return;
        }
    }
    FAIL() << "the cameras were not taken";
}

// The buffers of a recording, demuxed in this process: the caps' size and the time stamps.
struct Recording {
    // Both sizes stay 0 when no sample arrives.
    int width = 0;
    int height = 0;
    std::vector<GstClockTime> pts;
};

Recording ReadMatroska(const std::filesystem::path& file) {
    gst_init(nullptr, nullptr);
    // With sync=false the sink hands out buffers as fast as they are demuxed instead of at the
    // recorded pace.
    const std::string description =
        "filesrc location=" + file.string() + " ! matroskademux ! appsink name=sink sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    EXPECT_NE(pipeline, nullptr);
    Recording recording;
    if (pipeline == nullptr) return recording;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // The pull blocks until a sample is there and returns null at the end of the stream, which
    // ends the loop.
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        // The caps and the buffer belong to the sample, so the values are copied out before it is
        // released.
        const GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        gst_structure_get_int(caps, "width", &recording.width);
        gst_structure_get_int(caps, "height", &recording.height);
        recording.pts.push_back(GST_BUFFER_PTS(gst_sample_get_buffer(sample)));
        gst_sample_unref(sample);
    }
    // An element has to be in the NULL state before its last reference goes. The sink is released
    // separately because the lookup by name returned a reference of its own.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return recording;
}

// A PNG's width and height from its header chunk.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& file) {
    const std::string bytes = tvnhost::test::ReadFile(file);
    // Width and height are the big-endian numbers at bytes 16 and 20, so 24 bytes are the least
    // that can hold them. A file that is too short or no PNG gives 0 by 0, which matches no
    // expected size.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    const auto at = [&bytes](size_t offset) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) {
            // The bytes 00 00 01 40 give 320. Without the cast a byte from 0x80 up could be
            // negative and spoil the higher bits.
            value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
        }
        return value;
    };
    return {at(16), at(20)};
}

// Works on its own copy, so the caller's order is kept. An even number of values gives the lower
// of the middle two: of four, the second. The list must not be empty, as the index would wrap
// around.
template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

// The intervals of tvnhost's frames.csv in microseconds.
std::vector<int64_t> CsvIntervals(const std::filesystem::path& csv) {
    // Takes the last column of each line and skips a line where it is empty or holds anything but
    // digits, such as a heading.
    std::vector<int64_t> intervals;
    for (const std::string& line : tvnhost::test::Lines(tvnhost::test::ReadFile(csv))) {
        const size_t comma = line.rfind(',');
        if (comma == std::string::npos || comma + 1 == line.size()) continue;
        const std::string value = line.substr(comma + 1);
        if (value.find_first_not_of("0123456789") == std::string::npos) {
            intervals.push_back(std::stoll(value));
        }
    }
    return intervals;
}

TEST(TvnJaiSrcPipeline, RecordsToMatroskaWithTheGrabbersIntervals) {
    const std::string registry = LaunchRegistry();
    const std::filesystem::path folder = NewFolder("mkv");
    const std::filesystem::path file = folder / "rec.mkv";
    const auto run =
        GstLaunch("tvnjaisrc num-buffers=" + std::to_string(kFrames) + " registry=" + registry +
                  " ! matroskamux ! filesink location=" + file.string());
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const Recording recording = ReadMatroska(file);
    ASSERT_EQ(recording.pts.size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(recording.width, 1024);
    EXPECT_EQ(recording.height, 768);
    std::vector<int64_t> intervals;
    for (size_t i = 1; i < recording.pts.size(); ++i) {
        // The stamps are unsigned, so the subtraction below relies on each being later than the
        // one before. They count nanoseconds; dividing by 1000 gives the microseconds of
        // frames.csv.
        ASSERT_GT(recording.pts[i], recording.pts[i - 1]);
        // Matroska keeps milliseconds.
        intervals.push_back(static_cast<int64_t>(recording.pts[i] - recording.pts[i - 1]) / 1000);
    }

    // tvnhost's grab of the same camera: the same frame pace by the grabber's stamps.
    const std::filesystem::path frames = folder / "tvnhost";
    const auto grab = tvnhost::test::RunTvnhost(
        {"grab", "-n", std::to_string(kFrames), "--out", frames.string(), "--progress", "none"});
    ASSERT_EQ(grab.exit_code, 0) << grab.out << grab.err;
    const std::vector<int64_t> tvnhost_intervals = CsvIntervals(frames / "frames.csv");
    ASSERT_EQ(tvnhost_intervals.size(), intervals.size());
    const int64_t median = Median(tvnhost_intervals);
    // Medians keep a single late frame from deciding the result. The tolerance is a tenth: around
    // a median of 40000 microseconds, 4000 either way.
    EXPECT_NEAR(static_cast<double>(Median(intervals)), static_cast<double>(median),
                0.1 * static_cast<double>(median));
}

// Only the region's size shows in the files; its offset of 8 and 4 is not checked here. Every
// entry of the folder is counted and read as a PNG, so nothing else may be written there.
TEST(TvnJaiSrcPipeline, WritesOnePngPerBufferOfTheRegionsSize) {
    const std::filesystem::path folder = NewFolder("png");
    const auto run =
        GstLaunch("tvnjaisrc num-buffers=" + std::to_string(kFrames) +
                  " region=320x240+8+4 registry=" + LaunchRegistry() +
                  " ! pngenc ! multifilesink location=" + (folder / "frame_%06d.png").string());
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(PngSize(entry.path()), (std::pair<uint32_t, uint32_t>{320, 240})) << entry.path();
    }
    EXPECT_EQ(files, kFrames);
}

TEST(TvnJaiSrcPipeline, ACameraInUseByTvnhostEndsThePipelineWithTheGrabbersText) {
    // Both built-in cameras held by running grabs.
    auto first = tvnhost::test::StartTvnhost({"grab", "--progress", "none"});
    auto second = tvnhost::test::StartTvnhost({"grab", "--progress", "none"});
    ASSERT_TRUE(first && second);
    // A started process need not have opened its camera yet. Without this wait the pipeline could
    // get a free one and, having no buffer limit, would not end by itself.
    WaitUntilEveryCameraIsInUse(tvn::test::UniqueRegistryPath());
    const auto run = GstLaunch("tvnjaisrc ! fakesink");
    // The grabs were started without a frame count, so they are ended here, before the checks.
    first->Kill();
    second->Kill();
    EXPECT_NE(run.exit_code, 0);
    // Both output streams are searched, so it does not matter which one carries the text.
    EXPECT_NE((run.out + run.err).find("Could not find any free camera!"), std::string::npos)
        << run.out << run.err;
}

}  // namespace
