/*
 * Follows the module's debug lines from first to last to find the time source in force at the end,
 * and words it for the summary. A line that names a source starts afresh, and later lines can put
 * it back to the system clock.
 */
#include "time_source_report.h"

#include <cstdio>
#include <string_view>

namespace tvnhost {
namespace {

constexpr std::string_view kNamed = "Time Source: ";
constexpr std::string_view kFallback = "Defaulting to system clock.";
constexpr std::string_view kNoKey = "Could not find specific time source.";

}  // namespace

std::string TimeSourceOfLastStart(const std::vector<std::string>& module_lines) {
    std::string plug_in;  // named by the last start and not yet fallen back from
    std::string source = "system";
    for (const auto& line : module_lines) {
        if (line.starts_with(kNamed)) {
            // Each start names its choice anew.
            plug_in = line.substr(kNamed.size());
            if (plug_in == "System") plug_in.clear();
            source = plug_in.empty() ? "system" : plug_in;
        } else if (line.starts_with(kNoKey)) {
            plug_in.clear();
            source = "system";
        } else if (line.ends_with(kFallback) && !plug_in.empty()) {
            source = "system (";
            source.append(plug_in).append(": ").append(line).append(")");
            plug_in.clear();
        }
    }
    return source;
}

std::string TimeSourceSummary(const std::string& source, std::optional<LONG> sync_status) {
    std::string line = source;
    if (sync_status) {
        char status[48];
        // The cast through uint32_t keeps the hexadecimal form at eight digits where long has 64
        // bits: -1 gives "-1 (0xFFFFFFFF)".
        std::snprintf(status, sizeof status, ", sync status %ld (0x%08lX)",
                      static_cast<long>(*sync_status),
                      static_cast<unsigned long>(static_cast<uint32_t>(*sync_status)));
        line += status;
    }
    return line;
}

}  // namespace tvnhost
