// tvnhost grabbing from the simulated camera as a user runs it: the files it writes, the CSV of
// time stamps and the summary agree with each other and with the camera's frame counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#if TVNHOST_HAVE_PNG
#include "png_reader.h"
#endif
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// Where the simulated camera writes its frame counter into every image: 8 bytes from byte 8.
constexpr size_t kCounterOffset = 8;

struct CsvRow {
    uint64_t frame = 0;
    std::string file;
    int64_t time_us = 0;
    std::string interval_us;
};

std::vector<CsvRow> ReadCsv(const std::filesystem::path& path) {
    const auto lines = Lines(ReadFile(path));
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return {};
    EXPECT_EQ(lines.front(), "frame,file,seconds,milliseconds,microseconds,time_us,interval_us");
    std::vector<CsvRow> rows;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> cells;
        std::stringstream line(lines[i]);
        for (std::string cell; std::getline(line, cell, ',');) cells.push_back(cell);
        if (lines[i].ends_with(",")) cells.emplace_back();
        EXPECT_EQ(cells.size(), 7u) << lines[i];
        if (cells.size() != 7) continue;
        const int64_t seconds = std::stoll(cells[2]);
        const int64_t milliseconds = std::stoll(cells[3]);
        const int64_t microseconds = std::stoll(cells[4]);
        const int64_t time_us = std::stoll(cells[5]);
        EXPECT_EQ(time_us, seconds * 1'000'000 + milliseconds * 1000 + microseconds) << lines[i];
        rows.push_back({std::stoull(cells[0]), cells[1], time_us, cells[6]});
    }
    return rows;
}

uint64_t ReadCounter(const uint8_t* at) {
    uint64_t counter = 0;
    for (int i = 7; i >= 0; --i) counter = (counter << 8) | at[i];
    return counter;
}

// The frame counter the camera wrote into the saved image: from the raw bytes, or from the
// samples of an 8-bit grey PNG, which are those bytes unchanged.
std::optional<uint64_t> FrameCounter(const std::filesystem::path& file) {
    if (file.extension() == ".raw") {
        const std::string bytes = ReadFile(file);
        if (bytes.size() < kCounterOffset + 8) return std::nullopt;
        return ReadCounter(reinterpret_cast<const uint8_t*>(bytes.data()) + kCounterOffset);
    }
#if TVNHOST_HAVE_PNG
    const auto picture = ReadPngFile(file);
    if (!picture || picture->bit_depth != 8 || picture->colour_type != 0 ||
        picture->rows.size() < kCounterOffset + 8) {
        return std::nullopt;
    }
    return ReadCounter(picture->rows.data() + kCounterOffset);
#else
    return std::nullopt;
#endif
}

std::string Milliseconds(int64_t microseconds) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f ms", static_cast<double>(microseconds) / 1000.0);
    return text;
}

TEST(TvnhostGrab, WritesEveryFrameInOrderAndSummarisesWhatItWrote) {
    constexpr uint64_t kFrames = 40;
    const auto out = NewFolder("grab") / "frames";
    const auto run = RunTvnhost({"grab", "--frames", std::to_string(kFrames), "--buffers", "4",
                                 "--out", out.string(), "--progress", "lines"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

    const auto rows = ReadCsv(out / "frames.csv");
    ASSERT_EQ(rows.size(), kFrames);
    std::vector<int64_t> intervals;
    std::optional<uint64_t> last_counter;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        EXPECT_EQ(row.frame, i);
        ASSERT_TRUE(std::filesystem::exists(out / row.file)) << row.file;
        if (i == 0) {
            EXPECT_EQ(row.interval_us, "");
        } else {
            EXPECT_GE(row.time_us, rows[i - 1].time_us) << "frame " << i;
            EXPECT_EQ(row.interval_us, std::to_string(row.time_us - rows[i - 1].time_us));
            intervals.push_back(row.time_us - rows[i - 1].time_us);
        }
        const auto counter = FrameCounter(out / row.file);
        ASSERT_TRUE(counter.has_value()) << row.file;
        if (last_counter) {
            EXPECT_GT(*counter, *last_counter) << row.file;
        }
        last_counter = counter;
    }
    // One file per frame (and a JSON description beside each raw one), nothing else.
    size_t images = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const auto extension = entry.path().extension();
        if (extension == ".png" || extension == ".raw") ++images;
    }
    EXPECT_EQ(images, kFrames);

    EXPECT_EQ(SummaryValue(run.out, "stopped"), "after 40 frames");
    EXPECT_EQ(SummaryValue(run.out, "frames"), "40");
    EXPECT_EQ(SummaryValue(run.out, "written").find("40 "), 0u) << run.out;
    std::sort(intervals.begin(), intervals.end());
    EXPECT_EQ(SummaryValue(run.out, "intervals"),
              "minimum " + Milliseconds(intervals.front()) + ", median " +
                  Milliseconds(intervals[(intervals.size() - 1) / 2]) + ", maximum " +
                  Milliseconds(intervals.back()));
    EXPECT_EQ(SummaryValue(run.out, "dropped"), "0 (read but not saved)");
    EXPECT_NE(SummaryValue(run.out, "lost frames"), "not reported");
    EXPECT_EQ(run.err, "");
}

TEST(TvnhostGrab, StopsAfterTheDuration) {
    const auto run = RunTvnhost({"grab", "--duration", "0.5", "--progress", "none"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(SummaryValue(run.out, "stopped"), "after 0.5 s");
    EXPECT_NE(SummaryValue(run.out, "frames"), "0");
}

// A disk that fills up in the middle of a grab: the message names the file and the reason, the
// frames before it are all written and listed, and the camera is stopped and given back.
TEST(TvnhostGrab, FullDiskEndsTheGrabCleanly) {
#if defined(_WIN32)
    GTEST_SKIP() << "no full device here";
#endif
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const auto out = NewFolder("full");
    for (const char* extension : {".png", ".raw"}) {
        std::filesystem::create_symlink("/dev/full",
                                        out / (std::string("frame_000003") + extension));
    }
    const auto run = RunTvnhost(
        {"--debug", "grab", "--frames", "20", "--out", out.string(), "--progress", "none"});
    EXPECT_EQ(run.exit_code, 5) << run.out << run.err;
    const auto own = OwnErrorLines(run);
    ASSERT_EQ(own.size(), 1u) << run.err;
    EXPECT_EQ(own.front().find("tvnhost: cannot write " + (out / "frame_000003").string()), 0u)
        << own.front();
    EXPECT_NE(own.front().find("No space left on device"), std::string::npos) << own.front();

    EXPECT_EQ(ReadCsv(out / "frames.csv").size(), 3u);
    EXPECT_EQ(SummaryValue(run.out, "frames"), "3");
    EXPECT_EQ(SummaryValue(run.out, "stopped"), "by an error");
    // The stream was stopped and the camera closed before tvnhost ended.
    EXPECT_NE(run.err.find("[module] JAI GiGE- Number of lost frames"), std::string::npos);
    EXPECT_NE(run.err.find("[module] JAI GigE- Close Camera"), std::string::npos);
}

}  // namespace
}  // namespace tvnhost::test
