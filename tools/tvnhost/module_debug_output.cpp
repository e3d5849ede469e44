#include "module_debug_output.h"

#include <charconv>
#include <string_view>

namespace tvnhost {
namespace {

// Written by the stream thread when it ends (the misspelt prefix is the module's own).
constexpr std::string_view kLostFrames = "JAI GiGE- Number of lost frames ";
// Written by the I/O module when a read of the watched line fails: the watch ends without a call.
constexpr std::string_view kMonitoringFailed =
    "Zendrilux - IOModule - Pooling ended because IO Error";
// The registry store's lines begin so; those that end or hold these say a change was not kept.
constexpr std::string_view kStoreLine = "Registry file ";
constexpr std::string_view kStoreUnused = ": no registry store is used";
constexpr std::string_view kStoreFailures[] = {" could not be ", ": the change is not written"};

}  // namespace

ModuleDebugOutput::ModuleDebugOutput(bool show, std::ostream& out) : show_(show), out_(out) {}

void ModuleDebugOutput::Relay(ProgressDisplay* progress) {
    if (!show_) return;
    const auto lines = capture_.Lines();
    // Lines() returns the whole capture, and relayed_ counts the part already shown: with 5 lines
    // and relayed_ at 3, indices 3 and 4 are written.
    if (lines.size() <= relayed_) return;
    if (progress != nullptr) progress->Clear();
    for (; relayed_ < lines.size(); ++relayed_) out_ << "[module] " << lines[relayed_] << '\n';
    out_.flush();
}

bool ModuleDebugOutput::MonitoringFailedSince(std::size_t from) const {
    const auto lines = capture_.Lines();
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i] == kMonitoringFailed) return true;
    }
    return false;
}

std::vector<std::string> ModuleDebugOutput::StoreFaults() const {
    std::vector<std::string> faults;
    for (const std::string& line : capture_.Lines()) {
        if (!line.starts_with(kStoreLine)) continue;
        bool fault = line.ends_with(kStoreUnused);
        for (const std::string_view failure : kStoreFailures) {
            fault = fault || line.find(failure) != std::string::npos;
        }
        if (fault) faults.push_back(line);
    }
    return faults;
}

std::optional<int64_t> ModuleDebugOutput::LostFrames() const {
    const auto lines = capture_.Lines();
    // Newest first, so the latest report wins; a matching line without a readable number is passed
    // over.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (!line->starts_with(kLostFrames)) continue;
        const std::string_view number = std::string_view(*line).substr(kLostFrames.size());
        int64_t value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc()) return value;
    }
    return std::nullopt;
}

}  // namespace tvnhost
