/*
 * Runs tvnhost and other programs as child processes for the tests and picks apart what they
 * print. RunTvnhost adds a registry path to the arguments and passes them to RunProgram, which
 * sends both output streams to files in a fresh folder, waits for the end and reads the files
 * back. StartTvnhost makes the same preparations but returns the running child. Text is split by
 * Lines, which also serves the two functions that read errors and summaries, so line endings are
 * dealt with in one place.
 */
#include "tvnhost_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/current_process.h"
#include "platform/process.h"
#include "support/test_environment.h"

namespace tvnhost::test {
namespace {

// Numbers the folders of NewFolder, whatever their stem: "run-0" may be followed by "losses-1".
std::atomic<int> g_runs{0};

// The grabber saves and applies settings under tvnhost's registry path. Under Wine all tests
// share one registry, which outlives the run: without a path of its own, a test would open the
// camera with what another test (or an earlier run) saved. One path a test, so that the runs of
// one test still see each other's.
std::vector<std::string> WithOwnRegistry(const std::vector<std::string>& arguments) {
    // A test that names its own path keeps it, and its arguments pass through unchanged.
    if (std::find(arguments.begin(), arguments.end(), "--registry") != arguments.end()) {
        return arguments;
    }
    static std::map<std::string, std::string> paths;
    // Null when no test is running, for example in a suite's set-up; such calls share the path
    // kept under the empty name.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "";
    auto found = paths.find(name);
    if (found == paths.end()) found = paths.emplace(name, tvn::test::UniqueRegistryPath()).first;
    // Placed ahead of the caller's arguments, so that it comes before the command word such as
    // "grab".
    std::vector<std::string> own{"--registry", found->second};
    own.insert(own.end(), arguments.begin(), arguments.end());
    return own;
}

}  // namespace

// tvnhost is built into the same folder as the tests.
std::string TvnhostPath() {
    const std::filesystem::path folder =
        std::filesystem::path(tvn::platform::CurrentExecutablePath()).parent_path();
#if defined(_WIN32)
    return (folder / "tvnhost.exe").string();
#else
    return (folder / "tvnhost").string();
#endif
}

std::filesystem::path NewFolder(const std::string& stem) {
    auto folder = std::filesystem::path(tvn::test::ScratchDirectory()) /
                  (stem + "-" + std::to_string(g_runs++));
    std::filesystem::create_directories(folder);
    return folder;
}

// A file that cannot be opened gives an empty string, which lets a caller poll for output that is
// not there yet.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteTextFile(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on file before a
    // program started next reads it.
    std::ofstream(path, std::ios::binary) << text;
}

TvnhostRun RunTvnhost(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
    return RunProgram(TvnhostPath(), WithOwnRegistry(arguments), environment);
}

TvnhostRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
    const auto folder = NewFolder("run");
    tvn::platform::ChildProcess::Options options;
    options.arguments = arguments;
    options.environment = environment;
    options.stdout_path = (folder / "stdout.txt").string();
    options.stderr_path = (folder / "stderr.txt").string();
    TvnhostRun run;
    const auto child = tvn::platform::ChildProcess::Spawn(program, options);
    if (!child) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    // Two minutes, in milliseconds. A program still running then is killed and fails the test, and
    // its exit code becomes -1; what it printed so far is still returned.
    const auto code = child->Wait(120'000);
    if (!code) {
        child->Kill();
        ADD_FAILURE() << program << " did not end";
    }
    run.exit_code = code.value_or(-1);
    run.out = ReadFile(options.stdout_path);
    run.err = ReadFile(options.stderr_path);
    return run;
}

// The caller owns the child and has to end it. The paths of its output files are not handed back.
std::unique_ptr<tvn::platform::ChildProcess> StartTvnhost(
    const std::vector<std::string>& arguments) {
    const auto folder = NewFolder("background");
    tvn::platform::ChildProcess::Options options;
    options.arguments = WithOwnRegistry(arguments);
    options.stdout_path = (folder / "stdout.txt").string();
    options.stderr_path = (folder / "stderr.txt").string();
    return tvn::platform::ChildProcess::Spawn(TvnhostPath(), options);
}

// The categories are pasted in as raw JSON after a comma, so at least one is needed, without a
// comma at the end.
std::string BareWorld(const std::string& categories) {
    return R"({"cameras": [{"model": "CM-080GE", "serialNumber": "B1",
        "macAddress": "00-0C-DF-04-00-0B", "cameraIds": ["GigE::FD::B"],
        "sensor": {"width": 64, "height": 8}, "features": [
        {"name": "ImageFormatControl", "kind": "category", "features": [
          {"name": "Width", "kind": "integer", "min": 1, "max": 64, "value": 64},
          {"name": "Height", "kind": "integer", "min": 1, "max": 8, "value": 8},
          {"name": "PixelFormat", "kind": "enumeration",
           "entries": [{"name": "Mono8", "value": "0x01080001"}]}]},
        {"name": "AcquisitionControl", "kind": "category", "features": [
          {"name": "AcquisitionStart", "kind": "command"},
          {"name": "AcquisitionStop", "kind": "command"}]},
        )" +
           categories + "]}]}";
}

// A final newline adds no empty line, and empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.ends_with('\r')) line.pop_back();  // Windows writes text with CR LF
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> OwnErrorLines(const TvnhostRun& run) {
    std::vector<std::string> own;
    for (const auto& line : Lines(run.err)) {
        // Lines with this prefix are left out, so tests can compare the rest exactly.
        if (!line.starts_with("[module] ")) own.push_back(line);
    }
    return own;
}

// Takes the first line that matches, so with several cameras the output must be cut down to one
// block first. The line "  frames:   20" gives "20"; a missing key and a blank value both give an
// empty string.
std::string SummaryValue(const std::string& out, const std::string& key) {
    const std::string prefix = "  " + key + ":";
    for (const auto& line : Lines(out)) {
        if (!line.starts_with(prefix)) continue;
        const auto start = line.find_first_not_of(' ', prefix.size());
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

}  // namespace tvnhost::test
