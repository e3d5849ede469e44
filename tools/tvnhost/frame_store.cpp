#include "frame_store.h"

#include <nlohmann/json.hpp>

#include <span>
#include <system_error>

#include "frame_statistics.h"
#include "host_error.h"
#if TVNHOST_HAVE_PNG
#include "png_encoder.h"
#endif

namespace tvnhost {
namespace {

// "frame_000042": the name of image `index` without its extension.
std::string FrameFileStem(uint64_t index) {
    std::string digits = std::to_string(index);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return "frame_" + digits;
}

}  // namespace

FrameStore::FrameStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        throw HostError(ExitCode::kOutput, "cannot create the output folder " + folder_.string() +
                                               ": " + error.message());
    }
    if (!std::filesystem::is_directory(folder_, error)) {
        throw HostError(ExitCode::kOutput,
                        "the output path " + folder_.string() + " exists and is not a folder");
    }
    csv_ = std::make_unique<OutputFile>(folder_ / "frames.csv");
    csv_->Write("frame,file,seconds,milliseconds,microseconds,time_us,interval_us\n");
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
        as_png = false;
        ++raw_for_planes_;
    }
#endif
    const std::string file = stem + (as_png ? ".png" : ".raw");
    if (as_png) {
        WritePng(folder_ / file, image);
        ++png_files_;
    } else {
        WriteRaw(folder_ / stem, image);
        ++raw_files_;
    }

    const int64_t stamp =
        TimeStampMicroseconds(image.seconds, image.milliseconds, image.microseconds);
    const std::string interval = last_time_stamp_ ? std::to_string(stamp - *last_time_stamp_) : "";
    last_time_stamp_ = stamp;
    csv_->Write(std::to_string(index) + "," + file + "," + std::to_string(image.seconds) + "," +
                std::to_string(image.milliseconds) + "," + std::to_string(image.microseconds) +
                "," + std::to_string(stamp) + "," + interval + "\n");
}

void FrameStore::Close() {
    if (csv_) csv_->Close();
}

void FrameStore::WritePng([[maybe_unused]] const std::filesystem::path& path,
                          [[maybe_unused]] const ImageHeader& image) {
#if TVNHOST_HAVE_PNG
    const auto bytes = EncodePng(format_, *png_layout_, {image.data, image.plane2, image.plane3});
    WriteWholeFile(path, bytes);
#endif
}

void FrameStore::WriteRaw(const std::filesystem::path& stem, const ImageHeader& image) {
    if (image.data == nullptr || format_.image_bytes <= 0) {
        throw HostError(ExitCode::kFailure, "the grabber handed over an image without data");
    }
    std::filesystem::path raw = stem;
    raw += ".raw";
    WriteWholeFile(raw, std::span(image.data, static_cast<size_t>(format_.image_bytes)));

    nlohmann::ordered_json description = {{"file", raw.filename().string()},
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
}

}  // namespace tvnhost
