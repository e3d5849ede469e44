#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/current_process.h"
#include "platform/dynamic_library.h"
#include "timesource/time_source_entry_points.h"

namespace tvn::timesource_test {

// The test plug-ins (test_time_source.cpp), beside the test executable. Variants: "recording",
// "minimal", "nameless", "not_ready", "throwing" and, on Windows, "faulting".
inline std::string TestTimeSourcePath(const std::string& variant) {
#if defined(_WIN32)
    const std::string extension = ".dll";
#else
    const std::string extension = ".so";
#endif
    const std::filesystem::path folder =
        std::filesystem::path(platform::CurrentExecutablePath()).parent_path();
    return (folder / ("tvn_time_source_" + variant + extension)).string();
}

// A test's own hold on a test plug-in: the process has one copy of a library, so this reaches
// the same state as the module's load. While it lives the library stays loaded.
class TestTimeSource {
public:
    explicit TestTimeSource(const std::string& variant = "recording")
        : library_(platform::DynamicLibrary::Load(TestTimeSourcePath(variant))) {}

    bool Loaded() const { return library_ != nullptr; }

    // The calls recorded since the library was loaded, one per line.
    std::vector<std::string> Log() const {
        using ReadLog = int32_t(TVN_TIME_SOURCE_CALL*)(char*, int32_t);
        const auto read = Entry<ReadLog>("TestTimeSource_ReadLog");
        std::string text(1 << 16, '\0');
        const int32_t size = read(text.data(), static_cast<int32_t>(text.size()));
        text.resize(static_cast<std::size_t>(size));
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        return lines;
    }

    // The log without the lines of the host's queries.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const auto& line : Log()) {
            if (line.rfind("ProcessImageData", 0) == 0) {
                calls.emplace_back("ProcessImageData");
            } else {
                calls.push_back(line);
            }
        }
        return calls;
    }

    // What the plug-in stamps (seconds 0: nothing) and answers.
    void Set(int32_t seconds, uint16_t milliseconds, uint16_t microseconds, int32_t sync_status = 0,
             uint8_t gps_supported = 0, uint8_t stop_result = 0) const {
        using SetAnswers =
            void(TVN_TIME_SOURCE_CALL*)(int32_t, uint16_t, uint16_t, int32_t, uint8_t, uint8_t);
        const auto set = Entry<SetAnswers>("TestTimeSource_Set");
        set(seconds, milliseconds, microseconds, sync_status, gps_supported, stop_result);
    }

    // Any entry point without arguments, called as a host of the plug-in would not.
    void Call(const std::string& name) const { Entry<timesource::NotifyFunction>(name)(); }

private:
    template <typename Function>
    Function Entry(const std::string& name) const {
        return reinterpret_cast<Function>(library_->FindSymbol(name));
    }

    std::unique_ptr<platform::DynamicLibrary> library_;
};

}  // namespace tvn::timesource_test
