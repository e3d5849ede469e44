// Aravis's own acquisition test, arv-camera-test-0.8, on the same camera, region and rate as the
// benchmark's loops: its frames and processor time over a window that starts with its first
// report (so that neither its set-up nor the camera's start counts), and the frames it lost
// (failures and underruns, as it reports them when interrupted).

#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tvn::bench {

struct ArvCameraTestResult {
    uint64_t frames = 0;
    double seconds = 0;
    double cpu_seconds = 0;
    std::optional<uint64_t> lost;
};

// The processor time of every thread of a process so far, from the scheduler's nanosecond
// counts (the tick-based times are too coarse for a few seconds of a light process).
inline double ProcessThreadsCpuSeconds(pid_t pid) {
    double seconds = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        uint64_t running_ns = 0;
        if (schedstat >> running_ns) seconds += static_cast<double>(running_ns) / 1e9;
    }
    return seconds;
}

// Runs arv-camera-test-0.8 for about `seconds` after its first report of frames per second.
inline std::optional<ArvCameraTestResult> RunArvCameraTest(const std::string& camera_name,
                                                           int width, int height, double rate,
                                                           double seconds) {
    int output[2] = {-1, -1};
    if (pipe(output) != 0) return std::nullopt;
    // Line-buffered: through a pipe its reports would come in blocks, minutes late.
    const std::vector<std::string> arguments{"stdbuf",
                                             "-oL",
                                             "arv-camera-test-0.8",
                                             "-n",
                                             camera_name,
                                             "-f",
                                             std::to_string(rate),
                                             "-w",
                                             std::to_string(width),
                                             "-h",
                                             std::to_string(height)};
    const pid_t pid = fork();
    if (pid < 0) {
        close(output[0]);
        close(output[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    FILE* lines = fdopen(output[0], "r");
    if (lines == nullptr) {
        close(output[0]);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    }

    ArvCameraTestResult result;
    std::optional<std::chrono::steady_clock::time_point> start;
    double cpu_at_start = 0;
    uint64_t failures = 0;
    uint64_t underruns = 0;
    int counts_seen = 0;
    bool interrupted = false;
    char line[256];
    while (std::fgets(line, sizeof line, lines) != nullptr) {
        unsigned long long value = 0;
        if (std::sscanf(line, " %llu frames/s", &value) == 1) {
            const auto now = std::chrono::steady_clock::now();
            if (!start) {
                // The first report covers the camera's start: the window begins after it.
                start = now;
                cpu_at_start = ProcessThreadsCpuSeconds(pid);
                continue;
            }
            if (interrupted) continue;
            result.frames += value;
            result.seconds = std::chrono::duration<double>(now - *start).count();
            if (result.seconds >= seconds) {
                result.cpu_seconds = ProcessThreadsCpuSeconds(pid) - cpu_at_start;
                kill(pid, SIGINT);
                interrupted = true;
            }
        } else if (std::sscanf(line, " n_failures = %llu", &value) == 1) {
            failures = value;
        } else if (std::sscanf(line, " n_underruns = %llu", &value) == 1) {
            underruns = value;
            ++counts_seen;
        }
    }
    std::fclose(lines);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!interrupted) return std::nullopt;
    if (counts_seen > 0) result.lost = failures + underruns;
    return result;
}

}  // namespace tvn::bench
