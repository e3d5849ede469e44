#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvn::test {

// Every test process runs with a registry store, an object namespace and a scratch folder of
// its own (set up by the test main before any test runs), so tests run in parallel without
// seeing each other. Child processes in a registered role (below) share their parent's.

// A registry path below HKEY_CURRENT_USER that no other test uses, ending in a backslash.
std::string UniqueRegistryPath();
// A name for a named kernel object that no other test uses.
std::string UniqueObjectName(const std::string& stem);
// A folder for this test process's files; created on first use.
std::string ScratchDirectory();
// Tells this process apart from every other test process, also of earlier runs: its process id
// (which Wine hands out again in every run) with a random part.
std::string UniqueProcessTag();
// Removes the registry keys UniqueRegistryPath handed out in this process.
void RemoveRegistryArea();

// Child processes: the same test executable, started with --tvn-child=<role>, runs the function
// registered for that role instead of the tests and exits with its result.
using ChildMain = std::function<int(const std::vector<std::string>& arguments)>;
// Registers a role; use at namespace scope: `static const bool kRegistered = RegisterChild(...)`.
bool RegisterChild(const std::string& role, ChildMain main);

}  // namespace tvn::test
