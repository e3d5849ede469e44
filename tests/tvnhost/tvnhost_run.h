#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace tvnhost::test {

// One run of tvnhost in a process of its own, as a user starts it.
struct TvnhostRun {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs tvnhost with these arguments; the environment adds to the test process's own (its
// registry store and object namespace). A run that does not end within two minutes fails.
TvnhostRun RunTvnhost(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});
// The same for another program, such as one that starts tvnhost itself.
TvnhostRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});
// The tvnhost built beside the tests.
std::string TvnhostPath();

// Starts tvnhost and leaves it running; its output goes to files in a fresh folder.
std::unique_ptr<tvn::platform::ChildProcess> StartTvnhost(
    const std::vector<std::string>& arguments);

// A fresh folder for one test's files.
std::filesystem::path NewFolder(const std::string& stem);
std::string ReadFile(const std::filesystem::path& path);
void WriteTextFile(const std::filesystem::path& path, const std::string& text);

// A world of one camera (64 x 8) with only the features a grabber needs to open it, and the
// categories given (JSON objects, separated by commas) besides them.
std::string BareWorld(const std::string& categories);

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);
// The lines of standard error that tvnhost wrote itself (not the module's debug lines).
std::vector<std::string> OwnErrorLines(const TvnhostRun& run);
// The value after "  key:" in the grab summary; empty when the line is missing.
std::string SummaryValue(const std::string& out, const std::string& key);

}  // namespace tvnhost::test
