/*
 * Turns a "device,baud" text, taken from the environment or else from the registry, into receiver
 * settings through one parser.
 */
#include "gpstime/gps_settings.h"

#include <charconv>

#include "gpstime/gpstime_texts.h"
#include "platform/current_process.h"
#include "platform/registry.h"

namespace tvn::gpstime {

std::optional<GpsSettings> ParseGpsSettings(std::string_view text) {
    GpsSettings settings;
    // The last comma splits, so "a,b,9600" gives the device "a,b"; without a comma, npos makes
    // substr take the whole text.
    const std::size_t comma = text.rfind(',');
    settings.device = std::string(text.substr(0, comma));
    if (settings.device.empty()) return std::nullopt;
    if (comma != std::string_view::npos) {
        const std::string_view rate = text.substr(comma + 1);
        const auto parsed =
            std::from_chars(rate.data(), rate.data() + rate.size(), settings.baud_rate);
        // The number must use up the whole rate: "4800x", the empty rate in "COM3," and a value
        // beyond 32 bits are all refused.
        if (parsed.ec != std::errc() || parsed.ptr != rate.data() + rate.size() ||
            settings.baud_rate == 0) {
            return std::nullopt;
        }
    }
    return settings;
}

std::optional<GpsSettings> ReadGpsSettings(const std::string& base_path) {
    // A variable that is set decides alone: if its text does not parse, the registry is not tried.
    if (const auto overridden = platform::GetEnvironment(kGpsPortEnvironment)) {
        return ParseGpsSettings(*overridden);
    }
    const auto key = platform::RegistryKey::OpenExisting(
        platform::RegistryRoot::kCurrentUser, base_path, platform::RegistryAccess::kRead);
    if (!key) return std::nullopt;
    const auto value = key->ReadExpandedString(texts::kPortValue, 260);
    if (!value) return std::nullopt;
    return ParseGpsSettings(*value);
}

}  // namespace tvn::gpstime
