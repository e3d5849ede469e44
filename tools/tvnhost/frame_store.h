#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/image_header.h"
#include "image_format.h"
#include "output_file.h"
#include "png_encoder.h"

namespace tvnhost {

// Creates the folder with its parents; throws HostError (kOutput) when it cannot be created or
// is no folder.
void CreateOutputFolder(const std::filesystem::path& folder);

// The output folder of a grab: one file per image (PNG where the format has a PNG form, else the
// raw bytes with a JSON description beside them) and frames.csv with every image's time stamp.
// Every failure to write is a HostError with ExitCode::kOutput.
class FrameStore {
public:
    // Creates the folder (with its parents) and starts frames.csv, so that a folder that
    // cannot be written is found before the camera starts.
    explicit FrameStore(std::filesystem::path folder);

    // The format of the images to come.
    void Begin(const ImageFormat& format);
    // The zlib level of the PNG files to come (0 to 9; the Windows encoder has none).
    void SetPngLevel(int level) { png_level_ = level; }

    // Writes image `index`, then its row of frames.csv, which reaches the system at once. A row
    // that cannot be written whole is cut off again, and frames.csv takes no more rows.
    void Write(uint64_t index, const ImageHeader& image);
    // Completes frames.csv.
    void Close();

    // False once a row of frames.csv, or its completion, failed: the file lists only csv_rows().
    bool csv_complete() const { return csv_complete_; }
    uint64_t csv_rows() const { return csv_rows_; }

    const std::filesystem::path& folder() const { return folder_; }
    uint64_t png_files() const { return png_files_; }
    uint64_t raw_files() const { return raw_files_; }
    // Planar images written raw because their colour planes overlap.
    uint64_t raw_for_planes() const { return raw_for_planes_; }
    // The bytes of the image files written so far; safe from any thread while images are
    // written.
    uint64_t bytes_written() const { return bytes_written_; }

private:
    void WritePng(const std::filesystem::path& path, const ImageHeader& image);
    void WriteRaw(const std::filesystem::path& path, const ImageHeader& image);
    void WriteCsvRow(const std::string& row);

    std::filesystem::path folder_;
    ImageFormat format_;
    std::optional<PngLayout> png_layout_;
    int png_level_ = kDefaultPngLevel;
    std::filesystem::path csv_path_;
    std::unique_ptr<OutputFile> csv_;
    uintmax_t csv_bytes_ = 0;  // the whole rows written so far, with the header
    uint64_t csv_rows_ = 0;
    bool csv_complete_ = true;
    std::optional<int64_t> last_time_stamp_;
    uint64_t png_files_ = 0;
    uint64_t raw_files_ = 0;
    uint64_t raw_for_planes_ = 0;
    std::atomic<uint64_t> bytes_written_{0};
};

}  // namespace tvnhost
