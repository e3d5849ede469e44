#include "module_debug_output.h"

#include <charconv>
#include <string_view>

namespace tvnhost {
namespace {

// Written by the stream thread when it ends (the misspelt prefix is the module's own).
constexpr std::string_view kLostFrames = "JAI GiGE- Number of lost frames ";
// Written by the Aravis camera SDK when acquisition stops (docs/aravis-backend.md).
constexpr std::string_view kAravisPackets = "TvnAravis: packets of the stream: ";

// The number at the start of `text`, and the text after it.
std::optional<int64_t> LeadingNumber(std::string_view& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return value;
}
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
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (!line->starts_with(kLostFrames)) continue;
        std::string_view number = std::string_view(*line).substr(kLostFrames.size());
        if (const auto value = LeadingNumber(number)) return value;
    }
    return std::nullopt;
}

std::optional<PacketCounts> ModuleDebugOutput::AravisPackets() const {
    constexpr std::string_view kResent = " resent, ";
    const auto lines = capture_.Lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (!line->starts_with(kAravisPackets)) continue;
        std::string_view rest = std::string_view(*line).substr(kAravisPackets.size());
        const auto resent = LeadingNumber(rest);
        if (!resent || !rest.starts_with(kResent)) continue;
        rest.remove_prefix(kResent.size());
        const auto missing = LeadingNumber(rest);
        if (missing && rest == " missing") return PacketCounts{*resent, *missing};
    }
    return std::nullopt;
}

}  // namespace tvnhost
