// tvnhost set: changes settings and adjustments by key through the grabber's host interfaces,
// then shows what the grabber reads back and the image format that follows.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "com/scoped_bstr.h"
#include "commands.h"
#include "grabber.h"
#include "host_error.h"
#include "loaded_grabber.h"
#include "platform/text.h"

namespace tvnhost {
namespace {

struct Change {
    LONG key = 0;
    std::string value;  // the text after '='
};

std::optional<LONG> ParseInteger(const std::string& text) {
    LONG value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<Change> ParseChanges(const std::vector<std::string>& texts, const char* option) {
    std::vector<Change> changes;
    for (const std::string& text : texts) {
        const size_t equals = text.find('=');
        const std::optional<LONG> key =
            equals == std::string::npos ? std::nullopt : ParseInteger(text.substr(0, equals));
        if (!key || equals + 1 == text.size()) {
            throw HostError(ExitCode::kUsage,
                            std::string(option) + " expects KEY=VALUE, got '" + text + "'");
        }
        changes.push_back({*key, text.substr(equals + 1)});
    }
    return changes;
}

std::string Text(const tvn::com::ScopedBstr& text) {
    return tvn::platform::Utf16ToUtf8(text.ToU16String());
}

struct SettingInfo {
    std::string name;
    std::vector<std::pair<LONG, std::string>> choices;
};

std::optional<SettingInfo> FindSetting(ITavrinSettingsProp* settings, LONG key) {
    LONG count = 0;
    settings->GetSettingCount(&count);
    for (LONG i = 0; i < count; ++i) {
        tvn::com::ScopedBstr name;
        LONG found = 0;
        settings->GetSettingInfo(i, name.Receive(), &found);
        if (found != key) continue;
        SettingInfo info{Text(name), {}};
        LONG choices = 0;
        settings->GetChoiceCount(key, &choices);
        for (LONG c = 0; c < choices; ++c) {
            tvn::com::ScopedBstr choice;
            LONG value = 0;
            settings->GetChoiceInfo(key, c, choice.Receive(), &value);
            info.choices.emplace_back(value, Text(choice));
        }
        return info;
    }
    return std::nullopt;
}

std::string ChoiceName(const SettingInfo& info, LONG value) {
    for (const auto& [choice, name] : info.choices) {
        if (choice == value) return name;
    }
    return "(no such choice)";
}

void ChangeSetting(Grabber& grabber, const Change& change, std::ostream& out) {
    ITavrinSettingsProp* settings = grabber.settings();
    const std::optional<SettingInfo> info = FindSetting(settings, change.key);
    if (!info) {
        throw HostError(ExitCode::kUsage, "no setting has the key " + std::to_string(change.key) +
                                              " ('tvnhost info' lists them)");
    }
    const std::string label = info->name + " [key " + std::to_string(change.key) + "]";
    const std::optional<LONG> value = ParseInteger(change.value);
    const bool known = value && ChoiceName(*info, *value) != "(no such choice)";
    if (!known) {
        std::ostringstream values;
        for (size_t i = 0; i < info->choices.size(); ++i) {
            values << (i > 0 ? ", " : "") << info->choices[i].first;
        }
        throw HostError(ExitCode::kUsage, label + " has no choice '" + change.value +
                                              "' (its choices: " + values.str() + ")");
    }
    try {
        CheckedCall("changing " + label,
                    [&] { return settings->SetCurrentChoice(change.key, *value); });
    } catch (const char* text) {
        // A camera switch whose new camera cannot be configured throws the grabber's text.
        throw HostError(ExitCode::kFailure,
                        "changing " + label + ": " + (text != nullptr ? text : "(no text)"));
    }
    // The lists are rebuilt after every change: names and choices are read again.
    const std::optional<SettingInfo> now = FindSetting(settings, change.key);
    LONG current = -1;
    settings->GetCurrentChoice(change.key, &current);
    out << label << ": " << current << "  " << (now ? ChoiceName(*now, current) : "") << '\n';
    if (current != *value) {
        throw HostError(ExitCode::kFailure, "the grabber kept " + label + " at " +
                                                std::to_string(current) + ": " + change.value +
                                                " was not taken");
    }
}

struct AdjustmentInfo {
    std::string name;
    LONG minimum = 0;
    LONG maximum = 0;
    double minimum_double = 0;
    double maximum_double = 0;
    bool integer = true;
    bool command = false;
};

std::optional<AdjustmentInfo> FindAdjustment(ITavrinAdjustment* adjustment, LONG key) {
    LONG count = 0;
    adjustment->GetAdjustmentCount(&count);
    for (LONG i = 0; i < count; ++i) {
        tvn::com::ScopedBstr name;
        LONG found = 0, integer = 0, a1 = 0, a2 = 0, a3 = 0, command = 0;
        AdjustmentInfo info;
        adjustment->GetAdjustmentInfo(i, &found, name.Receive(), &info.minimum, &info.maximum,
                                      &info.minimum_double, &info.maximum_double, &integer, &a1,
                                      &a2, &a3, &command);
        if (found != key) continue;
        info.name = Text(name);
        info.integer = integer != 0;
        info.command = command != 0;
        return info;
    }
    return std::nullopt;
}

// Checks the text against the range, sets the value, reads it back and shows it.
template <typename T, typename Parse, typename Set, typename Get>
void ApplyAdjustment(const std::string& label, const Change& change, T minimum, T maximum,
                     const char* kind, Parse parse, Set set, Get get, std::ostream& out) {
    std::ostringstream range;
    range << minimum << " to " << maximum;
    const std::optional<T> value = parse(change.value);
    if (!value || *value < minimum || *value > maximum) {
        throw HostError(ExitCode::kUsage, label + " takes " + kind + " from " + range.str() +
                                              ", got '" + change.value + "'");
    }
    CheckedCall("changing " + label, [&] { return set(*value); });
    T current{};
    get(&current);
    out << label << ": " << current << " (" << range.str() << ")\n";
    if (current != *value) {
        std::ostringstream kept;
        kept << current;
        throw HostError(ExitCode::kFailure, "the grabber kept " + label + " at " + kept.str() +
                                                ": " + change.value + " was not taken");
    }
}

void ChangeAdjustment(Grabber& grabber, const Change& change, std::ostream& out) {
    ITavrinAdjustment* adjustment = grabber.adjustment();
    const std::optional<AdjustmentInfo> info = FindAdjustment(adjustment, change.key);
    if (!info) {
        throw HostError(ExitCode::kUsage, "no adjustment has the key " +
                                              std::to_string(change.key) +
                                              " ('tvnhost info' lists them)");
    }
    const std::string label = info->name + " [key " + std::to_string(change.key) + "]";
    if (info->command) throw HostError(ExitCode::kUsage, label + " is a command, not a value");
    if (info->integer) {
        ApplyAdjustment<LONG>(
            label, change, info->minimum, info->maximum, "a whole number", ParseInteger,
            [&](LONG value) { return adjustment->SetAdjustmentInt(change.key, value); },
            [&](LONG* value) { adjustment->GetAdjustmentInt(change.key, value); }, out);
    } else {
        ApplyAdjustment<double>(
            label, change, info->minimum_double, info->maximum_double, "a number", ParseNumber,
            [&](double value) { return adjustment->SetAdjustmentDouble(change.key, value); },
            [&](double* value) { adjustment->GetAdjustmentDouble(change.key, value); }, out);
    }
}

}  // namespace

ExitCode RunSet(const CommonOptions& common, const SetOptions& options, ModuleDebugOutput& debug,
                std::ostream& out) {
    const std::vector<Change> settings = ParseChanges(options.settings, "--setting");
    const std::vector<Change> adjustments = ParseChanges(options.adjustments, "--adjustment");
    if (settings.empty() && adjustments.empty()) {
        throw HostError(ExitCode::kUsage, "nothing to set: give --setting or --adjustment");
    }
    LoadedGrabber loaded(common);
    debug.Relay();
    Grabber& grabber = loaded.grabber();
    // Settings first: a setting can change what the adjustments offer.
    for (const Change& change : settings) {
        ChangeSetting(grabber, change, out);
        debug.Relay();
    }
    for (const Change& change : adjustments) {
        ChangeAdjustment(grabber, change, out);
        debug.Relay();
    }
    const ImageFormat format = grabber.ReadImageFormat();
    out << "image: " << format.width << " x " << format.height << " at (" << format.x_offset << ", "
        << format.y_offset << "), " << format.image_bytes << " bytes, format code "
        << format.format_code << " (" << FormatCodeName(format.format_code) << ")\n";
    debug.Relay();
    return ExitCode::kSuccess;
}

}  // namespace tvnhost
