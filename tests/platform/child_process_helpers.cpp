/*
 * Lets a test run its own executable again as a child process and follow how far that child gets.
 * The parent picks a scratch path and passes it along, the child signals by creating that file,
 * and the parent polls for it. Output sent to a file can be read back whole afterwards.
 */
#include "child_process_helpers.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/current_process.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "support/test_environment.h"

namespace tvn::test {

std::unique_ptr<platform::ChildProcess> StartChild(
    const std::string& role, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const std::string& stdout_path, const std::string& stderr_path) {
    platform::ChildProcess::Options options;
    // The role goes in front of the caller's arguments, so "exit-with" and {"17"} give
    // "--tvn-child=exit-with", "17".
    options.arguments.push_back("--tvn-child=" + role);
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.environment = environment;
    options.stdout_path = stdout_path;
    options.stderr_path = stderr_path;
    return platform::ChildProcess::Spawn(platform::CurrentExecutablePath(), options);
}

std::string ScratchPath(const std::string& stem) {
    return (std::filesystem::path(ScratchDirectory()) / UniqueObjectName(stem)).string();
}

void SignalReady(const std::string& path) {
    // The file exists from the moment it is opened, so a waiter may see it before the text is in
    // it; only its existence counts.
    std::ofstream(path) << "ready\n";
}

bool WaitForReady(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        platform::SleepMilliseconds(2);
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WaitUntilKilled() {
    platform::ManualResetEvent never;
    for (;;) never.Wait();
}

}  // namespace tvn::test
