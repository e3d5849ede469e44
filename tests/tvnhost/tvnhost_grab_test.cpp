// tvnhost grabbing from the simulated camera as a user runs it: the files it writes, the CSV of
// time stamps and the summary agree with each other and with the camera's frame counters.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#if TVNHOST_HAVE_PNG
#include "png_reader.h"
#endif
#include "platform/registry.h"
#include "support/test_environment.h"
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

#if TVNHOST_HAVE_PNG
// Each pixel format the camera offers, grabbed and saved: the PNG holds the camera's own samples
// (its test pattern, byte x of line y of frame n being n + y + x), converted only as the format
// asks.
struct FormatCase {
    std::string pixel_format;
    int png_depth;
    int png_colour;  // 0 grey, 2 RGB
    int significant_bits;
    enum class Conversion { kSame, kShiftTo16, kSwapBgr } conversion;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
    return out << c.pixel_format;
}

// Line 1 of frame n as the PNG should hold it.
std::vector<uint8_t> ExpectedLine(const FormatCase& c, uint8_t n, size_t bytes) {
    std::vector<uint8_t> camera(bytes);
    for (size_t x = 0; x < bytes; ++x) camera[x] = static_cast<uint8_t>(n + 1 + x);
    std::vector<uint8_t> png = camera;
    for (size_t x = 0; x + 1 < bytes; x += 2) {
        if (c.conversion != FormatCase::Conversion::kShiftTo16) break;
        const auto value =
            static_cast<uint16_t>((camera[x] | (camera[x + 1] << 8)) << (16 - c.significant_bits));
        png[x] = static_cast<uint8_t>(value >> 8);
        png[x + 1] = static_cast<uint8_t>(value);
    }
    for (size_t x = 0; x + 2 < bytes; x += 3) {
        if (c.conversion != FormatCase::Conversion::kSwapBgr) break;
        std::swap(png[x], png[x + 2]);
    }
    return png;
}

class TvnhostFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(TvnhostFormats, SavesTheCameraSamples) {
    const FormatCase& c = GetParam();
    const auto folder = NewFolder("format");
    WriteTextFile(folder / "world.json",
                  R"({"cameras": [{"model": "CM-080GE", "serialNumber": "F1",
                      "macAddress": "00-0C-DF-04-00-01", "cameraIds": ["GigE::FD::1"],
                      "sensor": {"width": 64, "height": 8}, "features": "builtin",
                      "values": {"PixelFormat": ")" +
                      c.pixel_format + R"("}}]})");
    const auto run = RunTvnhost({"grab", "-n", "2", "--out", (folder / "out").string()},
                                {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const auto picture = ReadPngFile(folder / "out" / "frame_000001.png");
    ASSERT_TRUE(picture.has_value()) << run.out;
    EXPECT_EQ(picture->bit_depth, c.png_depth);
    EXPECT_EQ(picture->colour_type, c.png_colour);
    EXPECT_EQ(picture->significant_bits, c.significant_bits < c.png_depth ? c.significant_bits : 0);
    ASSERT_GE(picture->height, 2u);
    const size_t stride = picture->rows.size() / picture->height;
    const std::vector<uint8_t> line(
        picture->rows.begin() + static_cast<std::ptrdiff_t>(stride),
        picture->rows.begin() + static_cast<std::ptrdiff_t>(2 * stride));
    bool matches = false;
    for (int n = 0; n < 256 && !matches; ++n) {
        matches = line == ExpectedLine(c, static_cast<uint8_t>(n), stride);
    }
    EXPECT_TRUE(matches) << "line 1 is not the camera's pattern";
}

INSTANTIATE_TEST_SUITE_P(
    PixelFormats, TvnhostFormats,
    testing::Values(FormatCase{"Mono8", 8, 0, 8, FormatCase::Conversion::kSame},
                    FormatCase{"Mono10", 16, 0, 10, FormatCase::Conversion::kShiftTo16},
                    FormatCase{"Mono12", 16, 0, 12, FormatCase::Conversion::kShiftTo16},
                    FormatCase{"BayerRG8", 8, 0, 8, FormatCase::Conversion::kSame},
                    FormatCase{"RGB8Packed", 8, 2, 8, FormatCase::Conversion::kSame},
                    FormatCase{"BGR8Packed", 8, 2, 8, FormatCase::Conversion::kSwapBgr}),
    [](const testing::TestParamInfo<FormatCase>& param) { return param.param.pixel_format; });

// A planar image is saved as an RGB PNG whose pixels take red, green and blue from the three
// planes the camera sent one after another.
TEST(TvnhostGrab, SavesPlanarImagesAsRgb) {
    constexpr size_t kWidth = 64;
    constexpr size_t kHeight = 8;
    constexpr size_t kPlane = kWidth * kHeight;
    constexpr size_t kLineBytes = 3 * kWidth;  // how the camera's pattern counts lines
    const auto folder = NewFolder("planar");
    WriteTextFile(folder / "world.json",
                  R"({"cameras": [{"model": "CM-080GE", "serialNumber": "P1",
                      "macAddress": "00-0C-DF-04-00-01", "cameraIds": ["GigE::FD::1"],
                      "sensor": {"width": 64, "height": 8}, "features": "builtin",
                      "values": {"PixelFormat": "RGB8Planar"}}]})");
    const auto run = RunTvnhost({"grab", "-n", "2", "--out", (folder / "out").string()},
                                {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(SummaryValue(run.out, "note"), "") << run.out;
    const auto picture = ReadPngFile(folder / "out" / "frame_000001.png");
    ASSERT_TRUE(picture.has_value()) << run.out;
    EXPECT_EQ(picture->bit_depth, 8);
    EXPECT_EQ(picture->colour_type, 2);
    ASSERT_EQ(picture->rows.size(), kPlane * 3);
    const auto camera_byte = [](uint8_t n, size_t at) {
        return static_cast<uint8_t>(n + at / kLineBytes + at % kLineBytes);
    };
    bool matches = false;
    for (int n = 0; n < 256 && !matches; ++n) {
        matches = true;
        for (size_t x = 0; x < kWidth && matches; ++x) {
            const size_t pixel = kWidth + x;  // line 1
            for (size_t colour = 0; colour < 3; ++colour) {
                matches =
                    matches && picture->rows[3 * pixel + colour] ==
                                   camera_byte(static_cast<uint8_t>(n), colour * kPlane + pixel);
            }
        }
    }
    EXPECT_TRUE(matches) << "line 1 is not the camera's three planes";
}
#endif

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

// The region of interest goes to the grabber before grabbing, bounded by it or refused, and is
// saved with the camera's settings below the registry path the host hands to Load.
TEST(TvnhostGrab, SetsTheRegionOfInterestUnderTheGivenRegistryPath) {
    struct Case {
        std::string roi;
        std::string image;     // the start of the summary's image line
        std::string note;      // tvnhost's note when the grabber did not take the request as it was
        uint32_t saved_width;  // 0: nothing saved
    };
    const std::string base = tvn::test::UniqueRegistryPath() + "Zendrilux\\";
    for (const Case& c :
         {Case{"64x64+5000+5000", "1024 x 768 at (0, 0)",
               "The camera refused the region of interest 64x64+5000+5000 and kept 1024x768+0+0.",
               0},
          Case{"640x480+16+8", "640 x 480 at (16, 8)", "", 640},
          Case{"643x481", "640 x 480 at (0, 0)",
               "The camera bounded the region of interest 643x481+0+0 to 640x480+0+0.", 640},
          Case{"2000x2000", "1024 x 766 at (0, 0)",
               "The camera bounded the region of interest 2000x2000+0+0 to 1024x766+0+0.", 1024}}) {
        const auto run = RunTvnhost(
            {"--registry", base, "grab", "-n", "2", "--roi", c.roi, "--progress", "none"});
        ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
        EXPECT_EQ(SummaryValue(run.out, "image").find(c.image), 0u) << c.roi << "\n" << run.out;
        const auto lines = Lines(run.out);
        EXPECT_EQ(lines.front(), c.note.empty() ? "grab summary" : c.note) << run.out;
        const auto key = tvn::platform::RegistryKey::OpenExisting(
            tvn::platform::RegistryRoot::kCurrentUser, base + "JAI\\CM-080GE U305120",
            tvn::platform::RegistryAccess::kRead);
        if (c.saved_width == 0) continue;
        ASSERT_TRUE(key) << "no settings below " << base;
        EXPECT_EQ(key->ReadDword("Image Size X"), c.saved_width) << c.roi;
    }
}

// A camera slower than the image time-out: both grabbing threads are woken out of their waits,
// and the camera is stopped and given back.
TEST(TvnhostGrab, NoImageInTimeEndsTheGrabCleanly) {
    const auto folder = NewFolder("slow");
    WriteTextFile(folder / "world.json",
                  R"({"cameras": [{"model": "CM-080GE", "serialNumber": "S1",
                      "macAddress": "00-0C-DF-04-00-02", "cameraIds": ["GigE::FD::2"],
                      "features": "builtin",
                      "values": {"AcquisitionFrameRateRaw": "FrameRate1"}}]})");
    const auto run =
        RunTvnhost({"--debug", "grab", "-n", "20", "--timeout", "0.3", "--progress", "none"},
                   {{"TVN_SIM_CAMERAS", (folder / "world.json").string()}});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    const auto own = OwnErrorLines(run);
    ASSERT_EQ(own.size(), 1u) << run.err;
    EXPECT_EQ(own.front(), "tvnhost: no image arrived for 0.3 s");
    EXPECT_EQ(SummaryValue(run.out, "stopped"), "by an error");
    // The buffers that the stop flushes unfilled do not count as filled images: at one frame a
    // second, the camera's first image is the most that can come before the stop.
    const std::string buffers = SummaryValue(run.out, "buffers");
    EXPECT_TRUE(buffers == "8, at most 0 filled at once" ||
                buffers == "8, at most 1 filled at once")
        << buffers;
    EXPECT_NE(run.err.find("[module] JAI GigE- Terminate Stream thread....Done"),
              std::string::npos);
    EXPECT_NE(run.err.find("[module] JAI GigE- Close Camera"), std::string::npos);
}

#if !defined(_WIN32)
// A registry store that is a FIFO neither blocks the grabber's Load nor stops the grab: the
// grabber works on without a store.
TEST(TvnhostGrab, StoreThatIsAFifoIsDoneWithout) {
    const auto folder = NewFolder("fifo-store");
    const auto fifo = folder / "registry.reg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto run = RunTvnhost({"--debug", "grab", "-n", "2", "--progress", "none"},
                                {{"TVN_REGISTRY", fifo.string()}});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(SummaryValue(run.out, "frames"), "2");
    EXPECT_NE(run.err.find("[module] Registry file " + fifo.string() +
                           " is not a regular file: no registry store is used"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}
#endif

// A camera sends its first frame one period after it is started and none after it is
// stopped, so an unhurried host with the default buffers loses no frame at either end.
TEST(TvnhostGrab, DefaultGrabLosesNoFrame) {
    const auto run = RunTvnhost({"grab", "--frames", "10", "--progress", "none"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(SummaryValue(run.out, "lost frames"), "0 (reported by the camera)") << run.out;
}

}  // namespace
}  // namespace tvnhost::test
