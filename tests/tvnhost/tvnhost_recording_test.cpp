// Several cameras grabbed together on one timeline, and the live figures of a grab: what
// tvnhost writes and serves agrees with its summary and with the frames it saved.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#if !defined(_WIN32)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/current_process.h"
#include "platform/process.h"
#include "support/test_environment.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

// Splits on every comma, with no notion of quoting. std::getline yields nothing after a final
// comma, so that last empty cell is added by hand: "0,3,," gives "0", "3", "" from the loop and
// one more "" from the check, four cells in all. Without it a timeline row whose last cell is
// empty would be one cell short and ReadTimeline would turn it down.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    for (std::string cell; std::getline(stream, cell, ',');) cells.push_back(cell);
    if (line.ends_with(",")) cells.emplace_back();
    return cells;
}

// time_us of every row of a camera's frames.csv, by frame number.
std::vector<int64_t> FrameStamps(const std::filesystem::path& csv) {
    std::vector<int64_t> stamps;
    const auto lines = Lines(ReadFile(csv));
    // Starts at 1 to pass over the header line.
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto cells = Cells(lines[i]);
        // Row numbers must run 0, 1, 2 without a gap, because callers use a frame number as an
        // index into the returned vector. A recording with dropped images breaks this rule, so the
        // drop test reads its frames.csv itself.
        EXPECT_EQ(std::stoull(cells.at(0)), stamps.size()) << lines[i];
        stamps.push_back(std::stoll(cells.at(5)));
    }
    return stamps;
}

// Gives the lower median of the gaps between neighbouring stamps, which stands for the camera's
// frame period even when some frames are missing. With gaps 33, 33, 67, 33 the sorted list is 33,
// 33, 33, 67 and index (4 - 1) / 2 = 1 gives 33, where a mean would be pulled up by the lost
// frame. Fewer than two stamps give 0.
int64_t MedianInterval(const std::vector<int64_t>& stamps) {
    std::vector<int64_t> intervals;
    for (size_t i = 1; i < stamps.size(); ++i) intervals.push_back(stamps[i] - stamps[i - 1]);
    if (intervals.empty()) return 0;
    std::sort(intervals.begin(), intervals.end());
    return intervals[(intervals.size() - 1) / 2];
}

// One line of timeline.csv. The entries of frames stand in the order of the serials passed to
// ReadTimeline, and an empty optional is an empty cell, which keeps it apart from frame 0.
struct TimelineRow {
    int64_t time_us = 0;
    std::vector<std::optional<size_t>> frames;
    std::optional<int64_t> spread_us;
};

// Checks the header against the cameras in the order given, then parses each row. For two cameras
// the header must read "time_us,U305120,U412733,spread_us", so a swapped column order fails here
// rather than as odd frame numbers later.
std::vector<TimelineRow> ReadTimeline(const std::filesystem::path& csv,
                                      const std::vector<std::string>& serials) {
    const auto lines = Lines(ReadFile(csv));
    std::string header = "time_us";
    for (const auto& serial : serials) header += "," + serial;
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return {};
    EXPECT_EQ(lines.front(), header + ",spread_us");
    std::vector<TimelineRow> rows;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto cells = Cells(lines[i]);
        EXPECT_EQ(cells.size(), serials.size() + 2) << lines[i];
        // The expectation above has already failed the test; skipping the row keeps the indexing
        // below within the cells that exist.
        if (cells.size() != serials.size() + 2) continue;
        TimelineRow row;
        row.time_us = std::stoll(cells[0]);
        for (size_t c = 0; c < serials.size(); ++c) {
            row.frames.push_back(cells[c + 1].empty() ? std::nullopt
                                                      : std::optional(std::stoull(cells[c + 1])));
        }
        // The last cell stays empty when there is no spread to give, and Cells keeps it, so back()
        // is the spread column and not the last camera's frame.
        if (!cells.back().empty()) row.spread_us = std::stoll(cells.back());
        rows.push_back(row);
    }
    return rows;
}

// Every cell of the timeline names the camera's frame nearest to the row's time, within half
// the camera's frame period, and a cell is empty only when the camera has no frame that near.
void ExpectNearestWithinHalfAPeriod(const std::vector<TimelineRow>& rows,
                                    const std::vector<std::vector<int64_t>>& stamps) {
    for (const TimelineRow& row : rows) {
        // A failed ASSERT leaves only this helper, not the test that called it. The sizes must
        // agree because the loop below uses c for both vectors.
        ASSERT_EQ(row.frames.size(), stamps.size());
        // Start values that the first stamp replaces. They are compared only for a complete row,
        // where each camera has put in its stamp.
        int64_t earliest = INT64_MAX, latest = INT64_MIN;
        for (size_t c = 0; c < stamps.size(); ++c) {
            // Whole microseconds, rounded down: a period of 33333 gives 16666.
            const int64_t half = MedianInterval(stamps[c]) / 2;
            int64_t nearest = INT64_MAX;
            // Searches all the stamps instead of repeating a clever search, so the expected
            // distance does not depend on how tvnhost picks a frame.
            for (const int64_t stamp : stamps[c]) {
                nearest = std::min(nearest, std::abs(stamp - row.time_us));
            }
            // An empty cell is right only when the nearest frame is strictly farther than half a
            // period; at exactly half, the cell has to be filled. For a camera without frames,
            // nearest is still INT64_MAX and the check holds.
            if (!row.frames[c]) {
                EXPECT_GT(nearest, half) << "row " << row.time_us << ", camera " << c;
                continue;
            }
            ASSERT_LT(*row.frames[c], stamps[c].size());
            const int64_t stamp = stamps[c][*row.frames[c]];
            // Compares distances and not frame numbers, so that when two frames are equally near a
            // row, either one is accepted.
            EXPECT_EQ(std::abs(stamp - row.time_us), nearest) << "row " << row.time_us;
            EXPECT_LE(nearest, half) << "row " << row.time_us << ", camera " << c;
            earliest = std::min(earliest, stamp);
            latest = std::max(latest, stamp);
        }
        // The spread is the distance between the earliest and latest stamp named in the row, and
        // it must be present exactly when no camera's cell is empty.
        const bool complete = std::all_of(row.frames.begin(), row.frames.end(),
                                          [](const auto& f) { return f.has_value(); });
        EXPECT_EQ(row.spread_us.has_value(), complete) << "row " << row.time_us;
        if (complete && row.spread_us) {
            EXPECT_EQ(*row.spread_us, latest - earliest);
        }
    }
}

// The lines of a statistics file, each parsed.
std::vector<nlohmann::json> ReadStats(const std::filesystem::path& path) {
    std::vector<nlohmann::json> records;
    for (const auto& line : Lines(ReadFile(path))) {
        records.push_back(nlohmann::json::parse(line));  // throws, failing the test, if not JSON
    }
    return records;
}

// The value of `key` in the summary block that starts with `title`.
std::string SummaryOf(const std::string& out, const std::string& title, const std::string& key) {
    std::string text;  // Windows ends its lines with CR LF
    for (const auto& line : Lines(out)) text += line + "\n";
    // Each camera's block has the same keys, so the search has to be narrowed to one block first.
    // The newline after the title makes it match only where the title ends its line.
    const size_t at = text.find(title + "\n");
    if (at == std::string::npos) return "";
    // The "written" line is taken as the end of the block. The match begins at the newline before
    // it, hence written + 1 when looking for the newline that closes it. Without such a line the
    // block runs to the end of the text. A title or key that is not found gives an empty string.
    const size_t written = text.find("\n  written:", at);
    const size_t end = written == std::string::npos ? written : text.find('\n', written + 1);
    return SummaryValue(text.substr(at, end == std::string::npos ? end : end - at), key);
}

// Reads the count at the start of a summary value and ignores the words after it, so "12 of them"
// gives 12. Empty text gives 0, which means a missing summary entry reads the same as a zero; text
// that starts with anything but a digit makes std::stoull throw.
uint64_t LeadingNumber(const std::string& text) {
    return text.empty() ? 0 : std::stoull(text.substr(0, text.find_first_not_of("0123456789")));
}

// Two cameras: a small one, and one with the members given (its sensor first).
std::string WorldOfTwo(const std::string& first, const std::string& second,
                       const std::string& second_members) {
    // second_members is pasted in as raw JSON after a comma and before the closing brace, so it
    // must hold at least one member and end without a comma. The two cameras differ in MAC address
    // and camera id as well as in serial number.
    return R"({"cameras": [
        {"model": "CM-080GE", "serialNumber": ")" +
           first + R"(", "macAddress": "00-0C-DF-04-00-01",
         "cameraIds": ["GigE::FD::1"], "sensor": {"width": 64, "height": 8},
         "features": "builtin"},
        {"model": "CM-080GE", "serialNumber": ")" +
           second + R"(", "macAddress": "00-0C-DF-04-00-02",
         "cameraIds": ["GigE::FD::2"], "features": "builtin", )" +
           second_members + "}]}";
}

// The built-in world: CM-080GE [U305120] at 30 frames a second, CB-140GE [U412733] at 15.
TEST(TvnhostRecording, TwoCamerasAtTwoRatesShareOneTimeline) {
    const auto folder = NewFolder("two-cameras");
    const auto out = folder / "rec";
    const auto run =
        RunTvnhost({"grab", "--camera", "0", "--camera", "U412733", "--frames", "20", "--out",
                    out.string(), "--stats", (folder / "s.jsonl").string(), "--progress", "none"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::string first = "grab summary of CM-080GE [U305120]";
    const std::string second = "grab summary of CB-140GE [U412733]";
    // The faster camera reaches 20 frames first and ends the grab for both, so the slower one
    // reports the other camera as its reason and has fewer frames, about 10 at half the rate.
    EXPECT_EQ(SummaryOf(run.out, first, "stopped"), "after 20 frames") << run.out;
    EXPECT_EQ(SummaryOf(run.out, second, "stopped"), "with CM-080GE [U305120]") << run.out;
    EXPECT_EQ(SummaryOf(run.out, first, "frames"), "20");

    const std::vector<std::vector<int64_t>> stamps = {FrameStamps(out / "U305120" / "frames.csv"),
                                                      FrameStamps(out / "U412733" / "frames.csv")};
    ASSERT_EQ(stamps[0].size(), 20u);
    // Two stamps are the least that give MedianInterval a gap to measure; with fewer, the half
    // period would be 0.
    ASSERT_GE(stamps[1].size(), 2u);
    EXPECT_EQ(SummaryOf(run.out, second, "frames"), std::to_string(stamps[1].size()));
    // The faster camera makes the rows: each of its frames once, in order.
    const auto rows = ReadTimeline(out / "timeline.csv", {"U305120", "U412733"});
    // Rows in which the faster camera's cell is empty are left out here; what remains must be its
    // frames 0 to 19, with none repeated or out of order.
    std::vector<size_t> fast_frames;
    for (const auto& row : rows) {
        if (row.frames[0]) fast_frames.push_back(*row.frames[0]);
    }
    ASSERT_EQ(fast_frames.size(), 20u);
    for (size_t i = 0; i < fast_frames.size(); ++i) EXPECT_EQ(fast_frames[i], i);
    ExpectNearestWithinHalfAPeriod(rows, stamps);
    // The comma closes the number, so a count of 20 does not pass for 200.
    EXPECT_TRUE(SummaryValue(run.out, "rows").starts_with(std::to_string(rows.size()) + ","))
        << run.out;

    // The last line of each camera holds the summary's counts.
    const auto records = ReadStats(folder / "s.jsonl");
    std::map<std::string, nlohmann::json> last;
    // Later lines overwrite earlier ones, which leaves each camera's last record. It is the one
    // that must be marked final and agree with the summary.
    for (const auto& record : records) last[record.at("camera")] = record;
    ASSERT_EQ(last.size(), 2u);
    for (const auto& [serial, title] :
         std::map<std::string, std::string>{{"U305120", first}, {"U412733", second}}) {
        const auto& record = last[serial];
        EXPECT_EQ(record.value("final", false), true) << record;
        EXPECT_EQ(record.at("frames").get<uint64_t>(),
                  LeadingNumber(SummaryOf(run.out, title, "frames")));
        EXPECT_EQ(record.at("lost_frames").get<uint64_t>(),
                  LeadingNumber(SummaryOf(run.out, title, "lost frames")));
        EXPECT_EQ(record.at("dropped").get<uint64_t>(),
                  LeadingNumber(SummaryOf(run.out, title, "dropped")));
        EXPECT_EQ(record.at("overruns_queueing").get<uint64_t>(),
                  LeadingNumber(SummaryOf(run.out, title, "overruns")));
        // The command line gives no number of buffers, so 8 is what a grab uses when it is not
        // told.
        EXPECT_EQ(record.at("buffers").get<int>(), 8);
        EXPECT_GT(record.at("bytes_written").get<uint64_t>(), 0u);
        EXPECT_TRUE(record.contains("free_disk_bytes"));
        EXPECT_DOUBLE_EQ(record.at("device_temperature").get<double>(), 41.5);
    }
}

// A camera that loses every fifth frame on the way: the camera reports them, the statistics
// hold its count, and the timeline leaves its cell empty at each moment it missed.
TEST(TvnhostRecording, LostFramesShowInTheStatisticsAndTheTimeline) {
    const auto folder = NewFolder("losses");
    WriteTextFile(
        folder / "world.json",
        WorldOfTwo("CLEAN1", "LOSSY2", R"("sensor": {"width": 64, "height": 8}, "loseEvery": 5)"));
    const auto out = folder / "rec";
    const auto run = RunTvnhost(
        {"grab", "--camera", "CLEAN1", "--camera", "CM-080GE [LOSSY2]", "--frames", "40", "--out",
         out.string(), "--stats", (folder / "s.jsonl").string(), "--progress", "none"},
        {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::string lossy = "grab summary of CM-080GE [LOSSY2]";
    // The bound explained below comes down to R <= 4L + 4. If 3 frames were lost, at most 16 can
    // have arrived: four before each loss and up to four after the last one.
    const uint64_t reported = LeadingNumber(SummaryOf(run.out, lossy, "lost frames"));
    const std::vector<std::vector<int64_t>> stamps = {FrameStamps(out / "CLEAN1" / "frames.csv"),
                                                      FrameStamps(out / "LOSSY2" / "frames.csv")};
    ASSERT_GE(stamps[1].size(), 10u);
    // Every fifth frame the camera sent is lost, besides any it sent before a buffer came: of
    // R + L frames sent, L >= (R + L - 4) / 5.
    EXPECT_GE(reported * 4 + 4, stamps[1].size()) << run.out;

    // The frames missing between its stamps, while the other camera grabbed, are the rows where
    // only its cell is empty.
    const int64_t period = MedianInterval(stamps[1]);
    uint64_t missing = 0;
    for (size_t i = 1; i < stamps[1].size(); ++i) {
        // Rows in which the clean camera has a frame end with its last stamp, so a gap that closes
        // after that could not be matched to them.
        if (stamps[1][i] > stamps[0].back()) break;
        // Adding half a period rounds the gap to the nearest whole number of periods, which
        // absorbs jitter. With a period of 33333, a gap of 66660 gives (66660 + 16666) / 33333 =
        // 2, less 1 is one missing frame; plain division would give 1 and hide it. A gap of 33340
        // gives 1, so none is missing.
        missing +=
            static_cast<uint64_t>((stamps[1][i] - stamps[1][i - 1] + period / 2) / period - 1);
    }
    EXPECT_GT(missing, 0u);
    const auto rows = ReadTimeline(out / "timeline.csv", {"CLEAN1", "LOSSY2"});
    ExpectNearestWithinHalfAPeriod(rows, stamps);
    uint64_t empty_inside = 0;
    for (const auto& row : rows) {
        // Counts only the time in which both cameras were delivering. Empty cells before the lossy
        // camera's first frame, or after either camera's last, come from starting and stopping and
        // not from a loss.
        if (row.frames[0] && !row.frames[1] && row.time_us > stamps[1].front() &&
            row.time_us < std::min(stamps[0].back(), stamps[1].back())) {
            ++empty_inside;
        }
    }
    EXPECT_EQ(empty_inside, missing);

    const auto records = ReadStats(folder / "s.jsonl");
    std::optional<nlohmann::json> last;
    // The records of both cameras share the file; the assignment keeps the newest one of the lossy
    // camera.
    for (const auto& record : records) {
        if (record.at("camera") == "LOSSY2") last = record;
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->at("final"), true);
    EXPECT_EQ(last->at("lost_frames").get<uint64_t>(), reported);
    EXPECT_EQ(last->at("frames").get<uint64_t>(), stamps[1].size());
}

// A camera whose grab cannot start (its buffers would not fit in memory) keeps the others from
// taking any image: all grabs start before the first image, or none does.
TEST(TvnhostRecording, ACameraThatCannotStartKeepsTheOthersFromGrabbing) {
    // An image of 60000 by 60000 has 3.6 billion pixels, and a grab needs several buffers of that
    // size. The small camera is named first on the command line, so the test also shows that being
    // first gives it no head start.
    const auto folder = NewFolder("no-start");
    WriteTextFile(folder / "world.json",
                  WorldOfTwo("SMALL1", "HUGE2", R"("sensor": {"width": 60000, "height": 60000})"));
    const auto run = RunTvnhost({"grab", "--camera", "SMALL1", "--camera", "HUGE2", "-n", "10",
                                 "--progress", "none", "--out", (folder / "rec").string()},
                                {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_EQ(OwnErrorLines(run),
              std::vector<std::string>{"tvnhost: allocating the buffers: Not Enough memory"});
    const std::string small = "grab summary of CM-080GE [SMALL1]";
    // The healthy camera still gets a summary, and its reason names the camera that failed, while
    // the failed one says "by an error".
    EXPECT_EQ(SummaryOf(run.out, small, "stopped"), "when the grab of CM-080GE [HUGE2] failed")
        << run.out;
    EXPECT_EQ(SummaryOf(run.out, small, "frames"), "0");
    EXPECT_EQ(LeadingNumber(SummaryOf(run.out, small, "overruns")), 0u) << "nothing was queued";
    EXPECT_EQ(SummaryOf(run.out, "grab summary of CM-080GE [HUGE2]", "stopped"), "by an error");
    // The one line is the header: the file was opened, but no frame was added.
    EXPECT_EQ(Lines(ReadFile(folder / "rec" / "SMALL1" / "frames.csv")).size(), 1u);
}

TEST(TvnhostRecording, CamerasThatCannotBeGrabbedTogetherAreRefusedBeforeGrabbing) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::string message;
    };
    // NewFolder creates the folder that holds "none" but not "none" itself, so opening a file
    // inside it has to fail.
    const std::string no_folder = (NewFolder("no-stats") / "none" / "s.jsonl").string();
    // The exit codes tell the kinds of refusal apart: 2 for arguments that make no sense, 5 for a
    // file that cannot be written. The second case names one camera in two ways, by serial number
    // and by model with serial, so the check has to compare the cameras found and not the texts
    // given.
    const std::vector<Case> cases = {
        {{"--camera", "7"},
         2,
         "tvnhost: --camera: no camera is '7' (a position, serial number or \"model [serial]\" "
         "that 'tvnhost cameras' lists)"},
        {{"--camera", "U305120", "--camera", "CM-080GE [U305120]"},
         2,
         "tvnhost: --camera: the camera CM-080GE [U305120] is given twice"},
        {{"--camera", "U305120", "--stats", no_folder},
         5,
         "tvnhost: cannot write " + no_folder + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"grab", "-n", "2", "--progress", "none"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = RunTvnhost(arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.message << "\n" << run.out << run.err;
        EXPECT_EQ(OwnErrorLines(run), std::vector<std::string>{c.message}) << run.err;
        // A started grab prints a summary even when it fails, as the test above shows, so its
        // absence means the refusal came first.
        EXPECT_EQ(run.out.find("grab summary"), std::string::npos) << run.out;
    }
}

#if TVNHOST_HAVE_PNG && !defined(_WIN32)
// The zlib level is the encoder's: the same image is larger stored than at the smallest level.
TEST(TvnhostRecording, ThePngLevelIsTheEncodersCompression) {
    const auto folder = NewFolder("png-level");
    std::map<std::string, uintmax_t> sizes;
    for (const std::string level : {"0", "9"}) {
        const auto out = folder / level;
        const auto run =
            RunTvnhost({"grab", "-n", "1", "--png-level", level, "--out", out.string()});
        ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
        sizes[level] = std::filesystem::file_size(out / "frame_000000.png");
    }
    // Level 0 leaves the data uncompressed, and PNG adds its own headers and a filter byte for
    // each row, so the file is strictly larger than the image.
    EXPECT_GT(sizes["0"], 786432u) << "level 0 stores the image's bytes";
    EXPECT_LT(sizes["9"], sizes["0"] / 10);
    // zlib's levels end at 9, so 10 is refused as a bad argument, with exit code 2.
    const auto run = RunTvnhost({"grab", "-n", "1", "--png-level", "10"});
    EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
}

// An encoder far slower than the camera (the smallest level on 8 MB images at 30 frames a
// second): with --drop-late images go unsaved, counted as dropped, and the saved ones keep
// their frame numbers in frames.csv.
TEST(TvnhostRecording, ImagesThatCannotBeSavedInTimeAreDropped) {
    const auto folder = NewFolder("drop-late");
    WriteTextFile(folder / "world.json",
                  R"({"cameras": [{"model": "CM-080GE", "serialNumber": "BIG1",
                      "macAddress": "00-0C-DF-04-00-01", "cameraIds": ["GigE::FD::1"],
                      "sensor": {"width": 4096, "height": 2048}, "features": "builtin"}]})");
    const auto out = folder / "out";
    // Four buffers give the encoder little slack: once they are waiting to be saved, newer images
    // have to be dropped.
    const auto run = RunTvnhost({"grab", "-n", "30", "-b", "4", "--drop-late", "--png-level", "9",
                                 "--out", out.string(), "--progress", "none"},
                                {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const uint64_t saved = LeadingNumber(SummaryValue(run.out, "frames"));
    const uint64_t dropped = LeadingNumber(SummaryValue(run.out, "dropped"));
    EXPECT_GT(dropped, 0u) << run.out;
    // Dropped images count towards the 30 asked for, so the grab ends on time however slow the
    // encoder is.
    EXPECT_EQ(saved + dropped, 30u) << run.out;
    const auto lines = Lines(ReadFile(out / "frames.csv"));
    // The header and one row for each saved image; a dropped image leaves no row.
    ASSERT_EQ(lines.size(), saved + 1);
    uint64_t previous = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto cells = Cells(lines[i]);
        const uint64_t number = std::stoull(cells.at(0));
        // The first row has no row before it, and its number may be 0, which would not be greater
        // than the initial previous. After it the numbers must rise but may skip: 0, 1, 5 is fine
        // when 2 to 4 were dropped.
        if (i > 1) {
            EXPECT_GT(number, previous) << lines[i];
        }
        EXPECT_LT(number, 30u);
        previous = number;
        EXPECT_TRUE(std::filesystem::exists(out / cells.at(1))) << lines[i];
    }
}
#endif

#if !defined(_WIN32)
// A statistics file that stops taking lines (a full disk) does not stop the recording: the
// grab ends as asked, with its summary, and then fails with the write's reason.
TEST(TvnhostRecording, AStatisticsFileThatFillsUpFailsTheGrabAfterItsSummary) {
    // Linux's /dev/full can be opened, but each write to it fails for want of space. That gets the
    // run past the check made before grabbing, which the unwritable path in the refusal test does
    // not pass.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const auto run = RunTvnhost({"grab", "-n", "3", "--stats", "/dev/full", "--progress", "none"});
    EXPECT_EQ(run.exit_code, 5) << run.out << run.err;
    EXPECT_EQ(SummaryValue(run.out, "frames"), "3") << run.out;
    EXPECT_EQ(OwnErrorLines(run),
              std::vector<std::string>{"tvnhost: cannot write /dev/full: No space left on device"});
}

// A socket listening on a free port of the loopback address, as another server holds it.
class TakenPort {
public:
    // The zeroed address leaves the port at 0, which asks the system to choose a free one;
    // getsockname then reads back which it was. A fixed port number could clash with another
    // program on the machine.
    TakenPort() {
        descriptor_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(descriptor_, 1), 0);
        socklen_t length = sizeof address;
        getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    // The port stays taken only as long as this object lives, so it must outlast the runs that are
    // to find it in use.
    ~TakenPort() { close(descriptor_); }
    // A copy would hold the same descriptor, and the second destructor would close it again,
    // perhaps after it had been given to something else.
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;
    uint16_t port() const { return port_; }

private:
    int descriptor_ = -1;
    uint16_t port_ = 0;
};

TEST(TvnhostRecording, AMetricsAddressThatCannotBeServedIsRefusedBeforeGrabbing) {
    // Declared first and kept to the end of the test, so the port is still held when the first
    // case runs.
    const TakenPort taken;
    const std::string at = "127.0.0.1:" + std::to_string(taken.port());
    struct Case {
        std::string address;
        int exit_code;
        std::string message;
    };
    // Exit code 7 goes with a well-formed address that the system will not let tvnhost listen at,
    // 2 with text that cannot be read as an address and port. The second address comes from a
    // block reserved for documentation, so the machine is not expected to own it; 65536 is one
    // more than a 16-bit port can hold.
    const std::vector<Case> cases = {
        {at, 7, "tvnhost: --metrics: cannot listen at " + at + ": Address already in use"},
        {"192.0.2.1:9100", 7,
         "tvnhost: --metrics: cannot listen at 192.0.2.1:9100: Cannot assign requested address"},
        {"localhost:9100", 2,
         "tvnhost: --metrics: not an IPv4 address (a host name is not taken), got "
         "'localhost:9100' (PORT, IPV4:PORT or [IPV6]:PORT)"},
        {"127.0.0.1:65536", 2,
         "tvnhost: --metrics: the port must be a whole number from 0 to 65535, got "
         "'127.0.0.1:65536' (PORT, IPV4:PORT or [IPV6]:PORT)"},
        {"[::1", 2,
         "tvnhost: --metrics: an IPv6 address needs its port, got '[::1' (PORT, IPV4:PORT or "
         "[IPV6]:PORT)"},
    };
    for (const Case& c : cases) {
        const auto run =
            RunTvnhost({"grab", "-n", "2", "--metrics", c.address, "--progress", "none"});
        EXPECT_EQ(run.exit_code, c.exit_code) << c.address << "\n" << run.out << run.err;
        EXPECT_EQ(OwnErrorLines(run), std::vector<std::string>{c.message}) << run.err;
        EXPECT_EQ(run.out.find("grab summary"), std::string::npos) << run.out;
    }
}

// The body of an HTTP/1.0 GET of `path` at 127.0.0.1:port; empty when nothing answers.
std::string HttpGet(uint16_t port, const std::string& path, std::string* status_line = nullptr) {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Asking in HTTP/1.0 without keep-alive makes the server close the connection after its
        // answer, and that close is what ends the reading loop below.
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(descriptor, request.data(), request.size(), 0) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            // One recv may return any part of the answer, so the pieces are appended until it
            // gives 0 at the close or -1 on an error.
            for (ssize_t got; (got = recv(descriptor, buffer, sizeof buffer, 0)) > 0;) {
                response.append(buffer, static_cast<size_t>(got));
            }
        }
    }
    close(descriptor);
    // The blank line ends the headers, and the body starts 4 characters on, after its two CR LF
    // pairs. An answer without it counts as none, and status_line is then left as the caller had
    // it.
    const size_t head_end = response.find("\r\n\r\n");
    if (head_end == std::string::npos) return "";
    if (status_line != nullptr) *status_line = response.substr(0, response.find("\r\n"));
    return response.substr(head_end + 4);
}

// Every sample line of a Prometheus text is `name{labels} value` after its # TYPE line.
void ExpectExpositionFormat(const std::string& text) {
    // Filled in reading order, so a sample whose # TYPE line comes after it fails just like one
    // that has none.
    std::map<std::string, std::string> types;
    for (const auto& line : Lines(text)) {
        if (line.starts_with("# HELP ")) continue;
        if (line.starts_with("# TYPE ")) {
            // Skips the 7 characters of "# TYPE ", leaving the name and the type.
            std::istringstream words(line.substr(7));
            std::string name, type;
            words >> name >> type;
            EXPECT_TRUE(type == "counter" || type == "gauge") << line;
            types[name] = type;
            continue;
        }
        const size_t brace = line.find('{');
        // Looks from the end because a label value may itself contain spaces; the number follows
        // the last one. The name is all that precedes the brace, so a sample without labels is
        // refused too.
        const size_t space = line.rfind(' ');
        ASSERT_NE(brace, std::string::npos) << line;
        ASSERT_NE(space, std::string::npos) << line;
        EXPECT_TRUE(types.contains(line.substr(0, brace))) << line;
        EXPECT_NO_THROW((void)std::stod(line.substr(space + 1))) << line;
    }
}

// A program in one of the folders of PATH.
std::optional<std::string> FindProgram(const std::string& name) {
    // Tries the folders in the order of PATH and takes the first hit. An unset PATH reads as empty
    // and finds nothing, and empty entries are skipped. Only existence is checked, not whether the
    // file can be run.
    std::istringstream folders(tvn::platform::GetEnvironment("PATH").value_or(""));
    for (std::string folder; std::getline(folders, folder, ':');) {
        const auto path = std::filesystem::path(folder) / name;
        if (!folder.empty() && std::filesystem::exists(path)) return path.string();
    }
    return std::nullopt;
}

// While the grab runs, the endpoint serves every camera's figures; another path is not found.
TEST(TvnhostRecording, TheMetricsEndpointServesTheFiguresWhileGrabbing) {
    const auto folder = NewFolder("metrics");
    tvn::platform::ChildProcess::Options options;
    // No number of frames is given, so the grab runs until the test kills it. Port 0 lets the
    // system choose a free port. The program is spawned directly, with its own registry path,
    // because the test must read the output files while they are still being written.
    options.arguments = {"--registry",  tvn::test::UniqueRegistryPath(),
                         "grab",        "--camera",
                         "0",           "--camera",
                         "1",           "--metrics",
                         "127.0.0.1:0", "--progress",
                         "none"};
    options.stdout_path = (folder / "stdout.txt").string();
    options.stderr_path = (folder / "stderr.txt").string();
    const auto child = tvn::platform::ChildProcess::Spawn(TvnhostPath(), options);
    ASSERT_NE(child, nullptr);
    // One limit for both waiting loops together, not 60 seconds for each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Returns an empty string until the deadline has passed, then the reason with all that tvnhost
    // printed. The assertion stays in the test body because a fatal gtest assertion can only
    // return from a function that returns void.
    const auto give_up = [&](const std::string& what) {
        return std::chrono::steady_clock::now() > deadline
                   ? what + "\n" + ReadFile(folder / "stdout.txt") + ReadFile(folder / "stderr.txt")
                   : "";
    };
    // tvnhost names its port once it listens; the figures follow within about a second.
    uint16_t port = 0;
    const std::string prefix = "metrics: http://127.0.0.1:";
    while (port == 0) {
        for (const auto& line : Lines(ReadFile(folder / "stdout.txt"))) {
            if (line.starts_with(prefix))
                port = static_cast<uint16_t>(std::stoi(line.substr(prefix.size())));
        }
        const std::string failure = give_up("no metrics line");
        ASSERT_TRUE(failure.empty()) << failure;
        if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string page;
    // Waits for the second camera, since a page may be served before both have figures. An empty
    // page, from a connection that failed, simply leads to another try.
    while (page.find("tvnhost_frames_total{camera=\"U412733\"") == std::string::npos) {
        page = HttpGet(port, "/metrics");
        const std::string failure = give_up("no figures served: " + page);
        ASSERT_TRUE(failure.empty()) << failure;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ExpectExpositionFormat(page);
    EXPECT_NE(page.find("# TYPE tvnhost_frames_total counter"), std::string::npos) << page;
    EXPECT_NE(page.find("# TYPE tvnhost_buffers_filled gauge"), std::string::npos) << page;
    EXPECT_NE(page.find("tvnhost_frames_total{camera=\"U305120\",model=\"CM-080GE\"} "),
              std::string::npos)
        << page;
    // A second opinion from Prometheus's own checker, taken only where it is installed.
    if (const auto promtool = FindProgram("promtool")) {
        WriteTextFile(folder / "page.txt", page);
        // With sh -c the arguments after the script become $0 and $1, here promtool and the page.
        // Quoting them in the script keeps paths with spaces whole, and the shell is needed
        // because the page has to arrive on standard input.
        const auto check = RunProgram("/bin/sh", {"-c", "\"$0\" check metrics < \"$1\"", *promtool,
                                                  (folder / "page.txt").string()});
        EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    }
    std::string status;
    HttpGet(port, "/elsewhere", &status);
    EXPECT_NE(status.find(" 404 "), std::string::npos) << status;
    // Nothing else ends this grab. The wait confirms that the process is gone; its exit code is
    // not checked, as it was killed.
    child->Kill();
    EXPECT_TRUE(child->Wait(60'000).has_value());
}
#else
// The option is still recognised there: the run ends with the code of an address that cannot be
// served, 7, and not with the 2 of a bad argument.
TEST(TvnhostRecording, TheMetricsEndpointIsReportedMissingOnWindows) {
    const auto run = RunTvnhost({"grab", "-n", "2", "--metrics", "127.0.0.1:9100"});
    EXPECT_EQ(run.exit_code, 7) << run.out << run.err;
    EXPECT_EQ(OwnErrorLines(run),
              std::vector<std::string>{"tvnhost: --metrics: this build of tvnhost has no metrics "
                                       "endpoint (it is built where libmicrohttpd is, on Linux)"});
}
#endif

}  // namespace
}  // namespace tvnhost::test
