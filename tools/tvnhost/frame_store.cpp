/*
 * Saves grabbed images into one folder and lists them in a CSV file that grows by one row per
 * image. The constructor creates the folder and writes the CSV header, Begin fixes the image
 * format, and Write then stores an image and adds its row. Begin has to run before the first
 * Write, because both the choice between PNG and raw and the number of raw bytes come from the
 * format it keeps. The counters and the byte position of the last whole row advance only after a
 * write has succeeded, so after an exception they still describe what was written whole.
 */
#include "frame_store.h"

#include <nlohmann/json.hpp>

#include <span>
#include <system_error>

#include "frame_statistics.h"
#include "host_error.h"
#include "path_text.h"
#if TVNHOST_HAVE_PNG
#include "png_encoder.h"
#endif

namespace tvnhost {
namespace {

// "frame_000042": the name of image `index` without its extension.
std::string FrameFileStem(uint64_t index) {
    std::string digits = std::to_string(index);
    // Pads to six digits, so 42 becomes "000042", while 1234567 already has seven and stays as it
    // is. The test also keeps the unsigned 6 - digits.size() from wrapping round.
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return "frame_" + digits;
}

// Why `folder` could not be created. A path on a drive or share that is not there gets a reason
// of its own: the system's error for it is not about the path.
std::string FolderFailure(const std::filesystem::path& folder, const std::error_code& error) {
    const std::filesystem::path root = folder.root_name().empty()
                                           ? std::filesystem::path()
                                           : folder.root_name() / folder.root_directory();
    std::error_code ignored;
    // A path without a root name, such as a relative one, leaves the root empty and goes straight
    // to the system's message.
    if (!root.empty() && !std::filesystem::exists(root, ignored)) {
        return "there is no drive or share " + PathText(folder.root_name());
    }
    return error.message();
}

}  // namespace

void CreateOutputFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that already exists sets no error, so only a path that could not be made ends in
    // the first exception.
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw HostError(ExitCode::kOutput, "cannot create the output folder " + PathText(folder) +
                                               ": " + FolderFailure(folder, error));
    }
    if (!std::filesystem::is_directory(folder, error)) {
        throw HostError(ExitCode::kOutput,
                        "the output path " + PathText(folder) + " exists and is not a folder");
    }
}

FrameStore::FrameStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    CreateOutputFolder(folder_);
    csv_path_ = folder_ / "frames.csv";
    csv_ = std::make_unique<OutputFile>(csv_path_, OutputFile::Buffering::kUnbuffered);
    // The header goes through WriteCsvRow so that csv_bytes_ counts it: 65 after this line, and 0
    // only while no header has been written.
    WriteCsvRow("frame,file,seconds,milliseconds,microseconds,time_us,interval_us\n");
}

void FrameStore::WriteCsvRow(const std::string& row) {
    if (!csv_) {
        throw HostError(ExitCode::kOutput,
                        "cannot write " + PathText(csv_path_) + ": an earlier row failed");
    }
    try {
        csv_->Write(row);
    } catch (const HostError&) {
        // Nothing is buffered, so what reached the file is all there is: a cut row goes, and a
        // file without even its header goes whole (it would list nothing).
        csv_.reset();
        csv_complete_ = false;
        std::error_code ignored;
        // The file was closed first and is now changed by its path. With the 65-byte header and a
        // first row cut short after 10 bytes, the file shrinks from 75 bytes back to 65. Errors of
        // this clean-up are ignored so that the caller gets the one that caused it.
        if (csv_bytes_ == 0) {
            std::filesystem::remove(csv_path_, ignored);
        } else {
            std::filesystem::resize_file(csv_path_, csv_bytes_, ignored);
        }
        throw;
    }
    csv_bytes_ += row.size();
}

void FrameStore::Begin(const ImageFormat& format) {
    format_ = format;
#if TVNHOST_HAVE_PNG
    png_layout_ = ChoosePngLayout(format_);
#endif
}

void FrameStore::Write(uint64_t index, const ImageHeader& image) {
    const std::string stem = FrameFileStem(index);
    bool as_png = png_layout_.has_value();
#if TVNHOST_HAVE_PNG
    // Colour planes that overlap cannot be told apart: such images keep their raw bytes.
    if (as_png &&
        !ColourPlanesAreSeparate(format_, *png_layout_, {image.data, image.plane2, image.plane3})) {
        // Only this image changes to raw; the next one is tested afresh.
        as_png = false;
        ++raw_for_planes_;
    }
#endif
    const std::string file = stem + (as_png ? ".png" : ".raw");
    if (as_png) {
        WritePng(folder_ / file, image);
        ++png_files_;
    } else {
        // WriteRaw takes the stem because it appends two extensions to it, .raw and .json; the CSV
        // row names the .raw file.
        WriteRaw(folder_ / stem, image);
        ++raw_files_;
    }

    const int64_t stamp =
        TimeStampMicroseconds(image.seconds, image.milliseconds, image.microseconds);
    // Empty in the first row and signed after that: stamps of 1000000 and 1033334 give 33334, and
    // a stamp earlier than the one before gives a negative interval.
    const std::string interval = last_time_stamp_ ? std::to_string(stamp - *last_time_stamp_) : "";
    last_time_stamp_ = stamp;
    // The row comes after the image file, so it names a file that was written. If the row fails,
    // the image file stays in the folder without one.
    WriteCsvRow(std::to_string(index) + "," + file + "," + std::to_string(image.seconds) + "," +
                std::to_string(image.milliseconds) + "," + std::to_string(image.microseconds) +
                "," + std::to_string(stamp) + "," + interval + "\n");
    ++csv_rows_;
}

void FrameStore::Close() {
    // A null csv_ means that a row failed earlier and its error was already thrown, so there is
    // nothing left to complete.
    if (!csv_) return;
    try {
        csv_->Close();
    } catch (const HostError&) {
        csv_complete_ = false;
        throw;
    }
}

void FrameStore::WritePng([[maybe_unused]] const std::filesystem::path& path,
                          [[maybe_unused]] const ImageHeader& image) {
#if TVNHOST_HAVE_PNG
    const auto bytes =
        EncodePng(format_, *png_layout_, {image.data, image.plane2, image.plane3}, png_level_);
    WriteWholeFile(path, bytes);
    bytes_written_ += bytes.size();
#endif
}

void FrameStore::WriteRaw(const std::filesystem::path& stem, const ImageHeader& image) {
    // A negative size has to be stopped here, because the cast to size_t below would turn it into
    // a huge length.
    if (image.data == nullptr || format_.image_bytes <= 0) {
        throw HostError(ExitCode::kFailure, "the grabber handed over an image without data");
    }
    std::filesystem::path raw = stem;
    raw += ".raw";
    WriteWholeFile(raw, std::span(image.data, static_cast<size_t>(format_.image_bytes)));

    nlohmann::ordered_json description = {{"file", PathText(raw.filename())},
                                          {"width", format_.width},
                                          {"height", format_.height},
                                          {"bits_per_pixel", format_.bits_per_pixel},
                                          {"bit_depth", format_.bit_depth},
                                          {"format_code", format_.format_code},
                                          {"format", FormatCodeName(format_.format_code)},
                                          {"bytes", format_.image_bytes},
                                          {"time_stamp",
                                           {{"seconds", image.seconds},
                                            {"milliseconds", image.milliseconds},
                                            {"microseconds", image.microseconds}}}};
    // The offsets count bytes from image.data: planes of 100 bytes stored back to back give 0, 100
    // and 200.
    if (image.plane2 != nullptr && image.plane3 != nullptr) {
        const auto at = [&](const uint8_t* plane) {
            return reinterpret_cast<uintptr_t>(plane) - reinterpret_cast<uintptr_t>(image.data);
        };
        description["plane_offsets"] = {0, at(image.plane2), at(image.plane3)};
    }
    std::filesystem::path json = stem;
    json += ".json";
    const std::string text = description.dump(2) + "\n";
    WriteWholeFile(json, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // Added only when both files are written: if the JSON fails, the raw bytes are not counted
    // either.
    bytes_written_ += static_cast<uint64_t>(format_.image_bytes) + text.size();
}

}  // namespace tvnhost
