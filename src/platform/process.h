#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvn::platform {

// A child process, for tests and tools that must see what another process sees.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> arguments;                            // after the program path
        std::vector<std::pair<std::string, std::string>> environment;  // added to this process's
        std::string stdout_path;  // empty: inherit; else the file receives standard output
        std::string stderr_path;  // empty: inherit; else the file receives standard error
    };

    // nullptr when the program cannot be started.
    static std::unique_ptr<ChildProcess> Spawn(const std::string& program, const Options& options);
    // Kills a child that is still running, then reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code once the process has ended within timeout_ms; nullopt while it runs.
    std::optional<int> Wait(uint32_t timeout_ms);
    // Ends the process at once, as a crash would (no clean-up runs in it).
    void Kill();

private:
    struct Impl;
    explicit ChildProcess(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tvn::platform
