// How fast tvnhost saves images as PNG files, beside how fast the same folder takes the raw
// bytes (into the page cache, as tvnhost writes, and through to the disk): whether the reading
// thread keeps up with a camera. Each benchmark writes files into
// one folder (TVN_BENCH_FOLDER, else the system's temporary folder) and removes them again.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "image_format.h"
#include "output_file.h"
#include "platform/current_process.h"
#include "png_encoder.h"
#include "png_rows.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int kFilesKept = 64;  // written in turn, so that the folder does not grow

// The benchmarks' files, removed when the program ends.
class BenchFolder {
public:
    BenchFolder() {
        const std::string chosen = tvn::platform::GetEnvironment("TVN_BENCH_FOLDER").value_or("");
        path_ =
            chosen.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(chosen);
        path_ /= "tvn-png-save-bench-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::filesystem::path File(int64_t index) const {
        return path_ / ("frame_" + std::to_string(index % kFilesKept) + ".bin");
    }

private:
    std::filesystem::path path_;
};

BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

tvnhost::ImageFormat Format(bool colour) {
    tvnhost::ImageFormat format;
    format.width = kWidth;
    format.height = kHeight;
    format.bits_per_pixel = colour ? 24 : 8;
    format.bit_depth = 8;
    format.format_code = colour ? 400 : 100;  // RGB, mono
    format.image_bytes = kWidth * kHeight * (colour ? 3 : 1);
    return format;
}

// A picture as a camera sees one: a smooth scene with sensor noise, which compresses like a
// real image rather than like a flat test pattern.
std::vector<uint8_t> Scene(const tvnhost::ImageFormat& format) {
    std::vector<uint8_t> bytes(static_cast<size_t>(format.image_bytes));
    const int channels = format.bits_per_pixel / 8;
    uint32_t noise = 12345;
    for (int32_t y = 0; y < format.height; ++y) {
        for (int32_t x = 0; x < format.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                noise = noise * 1664525u + 1013904223u;
                const int smooth = (x / 4 + y / 3 + c * 40) % 200;
                bytes[(static_cast<size_t>(y) * kWidth + x) * channels + c] =
                    static_cast<uint8_t>(smooth + static_cast<int>(noise >> 29));
            }
        }
    }
    return bytes;
}

void Report(benchmark::State& state, int64_t image_bytes) {
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * image_bytes);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The folder's own rate: the raw image bytes written as tvnhost writes a file.
void BM_RawWrite(benchmark::State& state) {
    const tvnhost::ImageFormat format = Format(state.range(0) != 0);
    const std::vector<uint8_t> image = Scene(format);
    int64_t index = 0;
    for (auto _ : state) tvnhost::WriteWholeFile(Folder().File(index++), image);
    Report(state, format.image_bytes);
}

// The disk's own rate: each file also made durable (fdatasync) before the next, so that the
// page cache does not stand in for the device.
void BM_RawWriteToDisk(benchmark::State& state) {
    const tvnhost::ImageFormat format = Format(state.range(0) != 0);
    const std::vector<uint8_t> image = Scene(format);
    int64_t index = 0;
    for (auto _ : state) {
        const std::string path = Folder().File(index++).string();
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0 ||
            write(file, image.data(), image.size()) != static_cast<ssize_t>(image.size()) ||
            fdatasync(file) != 0) {
            state.SkipWithError("cannot write the folder");
        }
        if (file >= 0) close(file);
    }
    Report(state, format.image_bytes);
}

// Encoding at a zlib level and writing the file, as tvnhost's reading thread saves an image.
void BM_PngSave(benchmark::State& state) {
    const tvnhost::ImageFormat format = Format(state.range(0) != 0);
    const int level = static_cast<int>(state.range(1));
    const std::vector<uint8_t> image = Scene(format);
    const auto layout = tvnhost::ChoosePngLayout(format);
    if (!layout) {
        state.SkipWithError("no PNG form");
        return;
    }
    int64_t index = 0;
    uint64_t file_bytes = 0;
    for (auto _ : state) {
        const auto png =
            tvnhost::EncodePng(format, *layout, {image.data(), nullptr, nullptr}, level);
        tvnhost::WriteWholeFile(Folder().File(index++), png);
        file_bytes += png.size();
    }
    Report(state, format.image_bytes);
    state.counters["file_ratio"] = static_cast<double>(file_bytes) /
                                   static_cast<double>(state.iterations() * format.image_bytes);
}

// Arguments: colour (0: 1024 x 768 Mono8, 1: 1024 x 768 RGB8), then the zlib level.
BENCHMARK(BM_RawWrite)->ArgName("colour")->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_RawWriteToDisk)->ArgName("colour")->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_PngSave)
    ->ArgNames({"colour", "level"})
    ->ArgsProduct({{0, 1}, {0, 1, 3, 6, 9}})
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
