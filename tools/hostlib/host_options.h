#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "progress_display.h"

namespace tvnhost {

// Options every subcommand takes.
struct CommonOptions {
    std::filesystem::path module;  // empty: next to tvnhost (Windows: the registered class first)
    std::string registry =
        "Software\\Tavrin\\tvnhost\\";  // the host's path below HKEY_CURRENT_USER
    bool debug = false;
};

struct CamerasOptions {
    std::filesystem::path sdk;  // empty: the camera SDK library beside the module
};

struct InfoOptions {
    bool all_features = false;  // also the features the camera marks invisible
};

// Changes by key, each "KEY=VALUE": settings take a choice value, adjustments a number; features
// of the catalogue by name, each "GROUP/FEATURE=VALUE" (a command without "=VALUE").
struct SetOptions {
    std::vector<std::string> settings;
    std::vector<std::string> adjustments;
    std::vector<std::string> features;
};

struct RegionOfInterest {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x_offset = 0;
    int32_t y_offset = 0;
};
// "WIDTHxHEIGHT" or "WIDTHxHEIGHT+X+Y"; nullopt when the text is not one.
std::optional<RegionOfInterest> ParseRegionOfInterest(const std::string& text);

struct GrabOptions {
    std::optional<uint64_t> frames;
    std::optional<double> seconds;
    double timeout_seconds = 10;
    int buffers = 8;
    std::optional<RegionOfInterest> roi;
    std::optional<std::filesystem::path> out;
    enum class Progress { kAuto, kTerminal, kLines, kNone };
    Progress progress = Progress::kAuto;
    // Input triggers: grabbing starts when the start condition is met on its input line and
    // stops when the stop condition is; conditions are "low", "high", "rising" or "falling".
    std::optional<std::string> start_on;
    std::optional<std::string> stop_on;
    int start_line = 0;
    int stop_line = 0;
    int input_delay_ms = 10;
    // Several cameras, each by its position in the camera list, its serial number or
    // "model [serial]": one grabber each, all on one timeline.
    std::vector<std::string> cameras;
    std::optional<std::filesystem::path> stats;  // one JSON line per camera per second
    std::optional<std::string> metrics;          // "ADDRESS:PORT" of the metrics endpoint
    std::optional<int> png_level;                // zlib level of the PNG files; unset: the default
    // Read and release unsaved (dropped) an image that finds half the buffers filled behind it,
    // so that the camera always has buffers to fill.
    bool drop_late = false;
};

}  // namespace tvnhost
