#include "module_debug_output.h"

#include <charconv>
#include <string_view>

namespace tvnhost {
namespace {

// Written by the stream thread when it ends (the misspelt prefix is the module's own).
constexpr std::string_view kLostFrames = "JAI GiGE- Number of lost frames ";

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

std::optional<int64_t> ModuleDebugOutput::LostFrames() const {
    const auto lines = capture_.Lines();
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
