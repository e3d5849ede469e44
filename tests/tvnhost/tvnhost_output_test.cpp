// What tvnhost leaves in its output folder when a file cannot be written: only what it made
// itself is removed, frames.csv keeps the rows of the saved images, and the grab ends with its
// summary and status 5.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

size_t CsvRows(const std::filesystem::path& csv) {
    const auto lines = Lines(ReadFile(csv));
    return lines.empty() ? 0 : lines.size() - 1;
}

// A file of the user's in the way of the first image, which tvnhost cannot open: it says so and
// leaves the file as it was.
TEST(TvnhostOutput, FileThatCannotBeOpenedIsLeftAsItWas) {
    struct Case {
        const char* name;
        bool folder;  // a folder where the image goes; else a read-only file
    };
    for (const Case& c : {Case{"read-only file", false}, Case{"folder", true}}) {
        const auto out = NewFolder("in-the-way");
        const auto image = out / "frame_000000.png";
        if (c.folder) {
            std::filesystem::create_directory(image);
        } else {
            WriteTextFile(image, "the user's");
            std::filesystem::permissions(image, std::filesystem::perms::owner_read);
            const auto probe = std::fopen(image.string().c_str(), "ab");
            if (probe != nullptr) {
                std::fclose(probe);
                std::filesystem::permissions(image, std::filesystem::perms::owner_all);
                continue;  // a superuser writes anyway: nothing to see
            }
        }
        const auto run =
            RunTvnhost({"grab", "-n", "3", "--out", out.string(), "--progress", "none"});
        EXPECT_EQ(run.exit_code, 5) << c.name << "\n" << run.out << run.err;
        const auto own = OwnErrorLines(run);
        ASSERT_EQ(own.size(), 1u) << run.err;
        EXPECT_EQ(own.front().find("tvnhost: cannot write " + image.string() + ": "), 0u)
            << own.front();
        EXPECT_EQ(SummaryValue(run.out, "frames"), "0") << run.out;
        EXPECT_EQ(CsvRows(out / "frames.csv"), 0u);
        if (c.folder) {
            EXPECT_TRUE(std::filesystem::is_directory(image)) << c.name;
        } else {
            EXPECT_EQ(ReadFile(image), "the user's") << c.name;
            std::filesystem::permissions(image, std::filesystem::perms::owner_all);
        }
    }
}

#if defined(_WIN32)
TEST(TvnhostOutput, FolderOnADriveThatIsNotThereSaysSo) {
    const auto run = RunTvnhost({"grab", "-n", "1", "--out", "Q:\\nodrive\\x"});
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_EQ(OwnErrorLines(run),
              std::vector<std::string>{"tvnhost: cannot create the output folder Q:\\nodrive\\x: "
                                       "there is no drive or share Q:"});
}
#else
// A file-size limit (ulimit -f, in the shell's blocks of 512 bytes) is a write that fails as on a
// full disk: the cut file goes, frames.csv keeps the rows of the images saved (and goes itself when
// not even its header fits), the summary is shown and the status is 5.
TEST(TvnhostOutput, FileSizeLimitEndsTheGrabLikeAFullDisk) {
    struct Case {
        const char* name;
        int blocks;
        bool small_images;  // 32 x 4 images, far below the limit; else 1024 x 768, above it
        std::string failed_file;
        bool csv_left;
    };
    for (const Case& c : {Case{"no file may grow", 0, false, "frames.csv", false},
                          Case{"no image fits", 1, false, "frame_000000.png", true},
                          Case{"frames.csv outgrows it", 1, true, "frames.csv", true}}) {
#if defined(__SANITIZE_THREAD__)
        if (c.blocks == 0) continue;  // the thread sanitizer's runtime cannot start under it
#endif
        const auto folder = NewFolder("limit");
        const auto out = folder / "frames";
        WriteTextFile(folder / "world.json",
                      R"({"cameras": [{"model": "CM-080GE", "serialNumber": "L1",
                          "macAddress": "00-0C-DF-04-00-0A", "cameraIds": ["GigE::FD::A"],
                          "sensor": {"width": 32, "height": 4}, "features": "builtin"}]})");
        // Only tvnhost has the limit: its output goes through FIFOs to the files of the run.
        const std::string limited =
            "cd \"$0\" && mkfifo out err && { cat out & cat err >&2 & (ulimit -f " +
            std::to_string(c.blocks) +
            " && exec \"$@\" >out 2>err); status=$?; wait; exit $status; }";
        const std::vector<std::string> arguments{
            "-c",  limited, folder.string(), TvnhostPath(), "grab", "-n",
            "100", "--out", out.string(),    "--progress",  "none"};
        std::vector<std::pair<std::string, std::string> > environment;
        if (c.small_images)
            environment.emplace_back("TVN_SIM_CAMERAS", (folder / "world.json").string());
        const auto run = RunProgram("/bin/sh", arguments, environment);
        EXPECT_EQ(run.exit_code, 5) << c.name << "\n" << run.out << run.err;
        const auto own = OwnErrorLines(run);
        ASSERT_FALSE(own.empty()) << c.name << "\n" << run.err;
        EXPECT_EQ(own.back(),
                  "tvnhost: cannot write " + (out / c.failed_file).string() + ": File too large")
            << c.name;
        EXPECT_EQ(std::filesystem::exists(out / "frames.csv"), c.csv_left) << c.name;
        if (!c.csv_left) continue;
        EXPECT_EQ(SummaryValue(run.out, "stopped"), "by an error") << c.name << "\n" << run.out;
        // Every row is whole and names an image that is there; no image is cut.
        const std::string csv = ReadFile(out / "frames.csv");
        EXPECT_TRUE(csv.ends_with("\n")) << c.name;
        const size_t rows = CsvRows(out / "frames.csv");
        for (const auto& line : Lines(csv)) {
            if (line.starts_with("frame,")) continue;
            const auto first = line.find(',');
            const auto file = line.substr(first + 1, line.find(',', first + 1) - first - 1);
            EXPECT_TRUE(std::filesystem::exists(out / file)) << c.name << ": " << file;
        }
        EXPECT_FALSE(std::filesystem::exists(out / "frame_000000.png") && rows == 0) << c.name;
        if (c.small_images) {
            EXPECT_GT(rows, 0u) << c.name;
            EXPECT_EQ(SummaryValue(run.out, "incomplete"),
                      "frames.csv, which lists only the first " + std::to_string(rows) + " frames")
                << run.out;
        }
    }
}
#endif

}  // namespace
}  // namespace tvnhost::test
