// The output folder of a grab: frames.csv reaches the file row by row, and a row the system
// does not take whole is cut off again.
#include "frame_store.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

#include <string>
#include <vector>

#include "host_error.h"
#include "tvnhost_run.h"

namespace tvnhost::test {
namespace {

#if !defined(_WIN32)
// Every file of this process stops growing at `bytes` while it lives: a disk that fills up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
        getrlimit(RLIMIT_FSIZE, &saved_);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

TEST(FrameStore, CsvRowsReachTheFileAsTheImagesAreSavedAndACutRowGoes) {
    const auto folder = NewFolder("store");
    FrameStore store(folder);
    ImageFormat format;
    format.width = 4;
    format.height = 4;
    format.bits_per_pixel = 8;
    format.bit_depth = 8;
    format.format_code = 999;  // no PNG form: raw bytes and a JSON description of some 300 bytes
    format.image_bytes = 16;
    store.Begin(format);
    std::vector<uint8_t> pixels(16, 7);
    const ImageHeader image{pixels.data(), nullptr, nullptr, 1'700'000'000, 123, 456};
    const auto csv = folder / "frames.csv";

    uint64_t written = 0;
    std::string failure;
    {
        const FileSizeLimit limit(1000);
        while (failure.empty() && written < 100) {
            try {
                store.Write(written, image);
                ++written;
                EXPECT_EQ(Lines(ReadFile(csv)).size(), written + 1) << "row " << written;
            } catch (const HostError& error) {
                EXPECT_EQ(error.code(), ExitCode::kOutput);
                failure = error.what();
            }
        }
    }
    ASSERT_FALSE(failure.empty()) << "frames.csv never reached the limit";
    EXPECT_EQ(failure.find("cannot write " + csv.string() + ": "), 0u) << failure;
    const std::string text = ReadFile(csv);
    EXPECT_TRUE(text.ends_with('\n'));
    EXPECT_EQ(Lines(text).size(), written + 1);
    EXPECT_FALSE(store.csv_complete());
    EXPECT_EQ(store.csv_rows(), written);
    // No row is added after one was lost.
    EXPECT_THROW(store.Write(written + 1, image), HostError);
    EXPECT_EQ(ReadFile(csv), text);
    EXPECT_NO_THROW(store.Close());
}
#endif

}  // namespace
}  // namespace tvnhost::test
