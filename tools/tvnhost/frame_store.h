#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/image_header.h"
#include "image_format.h"
#include "output_file.h"

namespace tvnhost {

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

    // Writes image `index` and its row of frames.csv.
    void Write(uint64_t index, const ImageHeader& image);
    // Completes frames.csv.
    void Close();

    const std::filesystem::path& folder() const { return folder_; }
    uint64_t png_files() const { return png_files_; }
    uint64_t raw_files() const { return raw_files_; }
    // Planar images written raw because their colour planes overlap.
    uint64_t raw_for_planes() const { return raw_for_planes_; }

private:
    void WritePng(const std::filesystem::path& path, const ImageHeader& image);
    void WriteRaw(const std::filesystem::path& path, const ImageHeader& image);

    std::filesystem::path folder_;
    ImageFormat format_;
    std::optional<PngLayout> png_layout_;
    std::unique_ptr<OutputFile> csv_;
    std::optional<int64_t> last_time_stamp_;
    uint64_t png_files_ = 0;
    uint64_t raw_files_ = 0;
    uint64_t raw_for_planes_ = 0;
};

}  // namespace tvnhost
