#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace tvn::test {

// How long a test waits for a child to end (ms); reached only when something hangs.
inline constexpr uint32_t kChildTimeout = 60000;

// Starts this test executable in a child role (see RegisterChild); nullptr when it cannot start.
std::unique_ptr<platform::ChildProcess> StartChild(
    const std::string& role, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment = {},
    const std::string& stdout_path = {}, const std::string& stderr_path = {});

// A fresh path in the scratch folder that names no file yet.
std::string ScratchPath(const std::string& stem);

// Creates the file, telling a waiting parent that the child got as far as it must.
void SignalReady(const std::string& path);
// Waits (polling) until a child has created the file; false after 20 seconds.
bool WaitForReady(const std::string& path);

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Blocks a child until it is killed.
[[noreturn]] void WaitUntilKilled();

}  // namespace tvn::test
