// The live figures of a grab as a line of the statistics file and as Prometheus text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "metrics_text.h"
#include "stats_line.h"

namespace tvnhost {
namespace {

// Checks the two texts made from the same camera figures: one JSON line, and Prometheus metrics
// for a list of cameras. The tests start from this filled set and change or reset single fields,
// so that an optional figure can be seen both present and left out. The JSON is parsed again
// before it is compared, while the metrics are compared as text, line by line.
CameraFigures Figures() {
    CameraFigures figures;
    figures.serial = "U305120";
    figures.model = "CM-080GE";
    figures.elapsed_seconds = 2.5;
    figures.frames = 75;
    figures.frames_per_second = 29.97;
    figures.lost_frames = 2;
    // The overrun counts differ from each other and from the lost frames, so a figure written
    // under another's key is noticed.
    figures.queue_overruns = 60;
    figures.read_overruns = 70;
    figures.dropped = 1;
    figures.buffers_filled = 3;
    figures.buffers = 8;
    // 2147483648, one more than a signed 32-bit integer holds; the free space below needs more
    // than 32 bits altogether.
    figures.bytes_written = 1u << 31;
    figures.free_disk_bytes = 5'000'000'000'000ULL;
    figures.device_temperature = 41.5;
    return figures;
}

TEST(StatsLineTest, IsOneJsonObjectOnOneLineWithEveryFigure) {
    const std::string line = StatsLine(Figures());
    // Must stop the test here, since `back()` on an empty string is undefined.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    // The first line break is also the last character, so the object itself contains none.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json.at("camera"), "U305120");
    EXPECT_EQ(json.at("model"), "CM-080GE");
    EXPECT_EQ(json.at("frames"), 75);
    EXPECT_DOUBLE_EQ(json.at("fps").get<double>(), 29.97);
    EXPECT_EQ(json.at("lost_frames"), 2);
    EXPECT_EQ(json.at("overruns_queueing"), 60);
    EXPECT_EQ(json.at("overruns_reading"), 70);
    EXPECT_EQ(json.at("dropped"), 1);
    EXPECT_EQ(json.at("buffers_filled"), 3);
    EXPECT_EQ(json.at("buffers"), 8);
    EXPECT_EQ(json.at("bytes_written").get<uint64_t>(), 1u << 31);
    EXPECT_EQ(json.at("free_disk_bytes").get<uint64_t>(), 5'000'000'000'000ULL);
    EXPECT_DOUBLE_EQ(json.at("device_temperature").get<double>(), 41.5);
    EXPECT_FALSE(json.contains("final"));
}

TEST(StatsLineTest, LeavesOutWhatTheCameraHasNotAndMarksTheFinalLine) {
    CameraFigures figures = Figures();
    figures.free_disk_bytes.reset();
    figures.device_temperature.reset();
    figures.final = true;
    // The byte 0xFF never occurs in valid UTF-8. It is expected back as U+FFFD, the bytes EF BF
    // BD, while the quotes survive the round trip unchanged.
    figures.serial = "bad \xff text \"quoted\"";
    const auto json = nlohmann::json::parse(StatsLine(figures));
    EXPECT_FALSE(json.contains("free_disk_bytes"));
    EXPECT_FALSE(json.contains("device_temperature"));
    EXPECT_EQ(json.at("final"), true);
    EXPECT_EQ(json.at("camera"), "bad \xEF\xBF\xBD text \"quoted\"");
}

// The sample lines of one metric.
std::vector<std::string> Samples(const std::string& text, const std::string& name) {
    std::vector<std::string> samples;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        // The brace ends the name, so a metric whose name merely begins with `name` is not taken,
        // nor are the "# TYPE" lines.
        if (line.starts_with(name + "{")) samples.push_back(line);
        // A last line without a line break ends the loop too; `npos + 1` would wrap to 0 and start
        // over.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return samples;
}

TEST(MetricsTextTest, CountsAreCountersAndCurrentValuesGaugesPerCamera) {
    CameraFigures second = Figures();
    second.serial = "U412733";
    second.model = "CB-140GE";
    second.frames = 37;
    // Only the first camera keeps a temperature, so that metric must have one sample and not an
    // empty one for the second.
    second.device_temperature.reset();
    const std::string text = MetricsText({Figures(), second});
    EXPECT_NE(text.find("# TYPE tvnhost_frames_total counter\n"), std::string::npos);
    EXPECT_NE(text.find("# TYPE tvnhost_lost_frames_total counter\n"), std::string::npos);
    EXPECT_NE(text.find("# TYPE tvnhost_frames_per_second gauge\n"), std::string::npos);
    EXPECT_NE(text.find("# TYPE tvnhost_buffers_filled gauge\n"), std::string::npos);
    EXPECT_EQ(Samples(text, "tvnhost_frames_total"),
              (std::vector<std::string>{
                  "tvnhost_frames_total{camera=\"U305120\",model=\"CM-080GE\"} 75",
                  "tvnhost_frames_total{camera=\"U412733\",model=\"CB-140GE\"} 37"}));
    EXPECT_EQ(Samples(text, "tvnhost_device_temperature_celsius"),
              (std::vector<std::string>{
                  "tvnhost_device_temperature_celsius{camera=\"U305120\",model=\"CM-080GE\"} "
                  "41.5"}));
    EXPECT_EQ(text.back(), '\n');
}

TEST(MetricsTextTest, EscapesLabelValuesAndLeavesOutMetricsNoCameraHas) {
    CameraFigures figures = Figures();
    // Holds a backslash, a quote and a line break. Each must come out as two characters, since a
    // raw line break would cut the sample in two.
    figures.model = "a\\b\"c\nd";
    figures.device_temperature.reset();
    const std::string text = MetricsText({figures});
    EXPECT_EQ(Samples(text, "tvnhost_frames_total"),
              (std::vector<std::string>{
                  "tvnhost_frames_total{camera=\"U305120\",model=\"a\\\\b\\\"c\\nd\"} 75"}));
    // Searches the whole text, so a "# TYPE" line without samples would fail as well.
    EXPECT_EQ(text.find("tvnhost_device_temperature_celsius"), std::string::npos);
    EXPECT_EQ(MetricsText({}), "");
}

}  // namespace
}  // namespace tvnhost
