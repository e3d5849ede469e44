// Changes a host makes to a loaded grabber: settings and adjustments by key, features of the
// catalogue by group and name, each checked against what the grabber offers, read back and shown.

#include "grabber_changes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "com/scoped_bstr.h"
#include "feature_catalogue.h"
#include "host_error.h"
#include "platform/text.h"

namespace tvnhost {
namespace {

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

}  // namespace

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

namespace {

std::string Text(const tvn::com::ScopedBstr& text) {
    return tvn::platform::Utf16ToUtf8(text.ToU16String());
}

struct SettingInfo {
    std::string name;
    std::vector<SettingChoice> choices;
};

std::optional<SettingInfo> FindSetting(ITavrinSettingsProp* settings, LONG key) {
    LONG count = 0;
    settings->GetSettingCount(&count);
    for (LONG i = 0; i < count; ++i) {
        tvn::com::ScopedBstr name;
        LONG found = 0;
        settings->GetSettingInfo(i, name.Receive(), &found);
        if (found != key) continue;
        return SettingInfo{Text(name), ReadChoices(settings, key)};
    }
    return std::nullopt;
}

std::string ChoiceName(const SettingInfo& info, LONG value) {
    for (const auto& [choice, name] : info.choices) {
        if (choice == value) return name;
    }
    return "(no such choice)";
}

}  // namespace

std::vector<SettingChoice> ReadChoices(ITavrinSettingsProp* settings, LONG key) {
    std::vector<SettingChoice> choices;
    LONG count = 0;
    settings->GetChoiceCount(key, &count);
    for (LONG c = 0; c < count; ++c) {
        tvn::com::ScopedBstr choice;
        LONG value = 0;
        settings->GetChoiceInfo(key, c, choice.Receive(), &value);
        choices.push_back({value, Text(choice)});
    }
    return choices;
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
            values << (i > 0 ? ", " : "") << info->choices[i].value;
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

namespace {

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

}  // namespace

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

std::vector<FeatureChange> ParseFeatureChanges(const std::vector<std::string>& texts,
                                               const char* option) {
    std::vector<FeatureChange> changes;
    for (const std::string& text : texts) {
        const size_t slash = text.find('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 == text.size() ||
            text[slash + 1] == '=' || text.find('=') < slash) {
            throw HostError(
                ExitCode::kUsage,
                std::string(option) + " expects GROUP/FEATURE=VALUE, got '" + text + "'");
        }
        changes.push_back({text.substr(0, slash), text.substr(slash + 1)});
    }
    return changes;
}

namespace {

std::optional<bool> ParseBoolean(const std::string& text) {
    if (text == "1" || text == "true") return true;
    if (text == "0" || text == "false") return false;
    return std::nullopt;
}

// An entry by its index or its name.
// A change's feature and value: the longest name before an '=' (or the whole text) that the
// catalogue holds, so that "Ratio=A=7" sets the feature "Ratio=A" when there is one.
struct ResolvedFeature {
    std::string name;
    std::optional<CatalogueFeature> feature;
    std::optional<std::string> value;
};

ResolvedFeature ResolveFeature(ITavrinAdvanceSettingsProp* advanced, const FeatureChange& change) {
    const std::string& rest = change.rest;
    for (size_t end = rest.size(); end != std::string::npos && end > 0;
         end = rest.rfind('=', end - 1)) {
        if (auto feature = FindFeature(advanced, change.group, rest.substr(0, end))) {
            return {rest.substr(0, end), feature,
                    end == rest.size() ? std::nullopt : std::optional(rest.substr(end + 1))};
        }
    }
    return {rest.substr(0, rest.find('=')), std::nullopt, std::nullopt};
}

std::optional<FeatureEntry> ParseEntry(const std::vector<FeatureEntry>& entries,
                                       const std::string& text) {
    const std::optional<LONG> index = ParseInteger(text);
    for (const FeatureEntry& entry : entries) {
        if ((index && entry.index == *index) || entry.name == text) return entry;
    }
    return std::nullopt;
}

}  // namespace

void ChangeFeature(Grabber& grabber, const FeatureChange& text, std::ostream& out) {
    ITavrinAdvanceSettingsProp* advanced = grabber.advanced();
    const ResolvedFeature change = ResolveFeature(advanced, text);
    const std::string label = text.group + "/" + change.name;
    const std::optional<CatalogueFeature>& found = change.feature;
    if (!found) {
        throw HostError(ExitCode::kUsage,
                        "no feature " + label + " ('tvnhost info --all' lists them)");
    }
    const CatalogueFeature& feature = *found;
    const LONG group = feature.group;
    const LONG key = feature.key;
    LONG writable = 0;
    advanced->IsFeatureWritable(group, key, &writable);
    if (writable == 0) throw HostError(ExitCode::kUsage, label + " is read-only");
    const auto kind = static_cast<FeatureKind>(feature.kind);
    if (kind == FeatureKind::kCommand) {
        if (change.value) throw HostError(ExitCode::kUsage, label + " is a command, not a value");
        CheckedCall("running " + label,
                    [&] { return advanced->ExecuteFeatureCommand(group, key); });
        out << label << ": run\n";
        return;
    }
    if (!change.value || change.value->empty()) {
        throw HostError(ExitCode::kUsage, label + " needs a value: " + label + "=VALUE");
    }
    const Change value_change{0, *change.value};
    switch (kind) {
        case FeatureKind::kInteger: {
            LONG minimum = 0, maximum = 0, flag = 0;
            advanced->GetIntegerRange(group, key, &minimum, &maximum, &flag);
            ApplyAdjustment<LONG>(
                label, value_change, minimum, maximum, "a whole number", ParseInteger,
                [&](LONG value) { return advanced->SetIntegerValue(group, key, value); },
                [&](LONG* value) { advanced->GetIntegerValue(group, key, value); }, out);
            return;
        }
        case FeatureKind::kFloat: {
            double minimum = 0, maximum = 0;
            LONG flag = 0;
            advanced->GetDoubleRange(group, key, &minimum, &maximum, &flag);
            ApplyAdjustment<double>(
                label, value_change, minimum, maximum, "a number", ParseNumber,
                [&](double value) { return advanced->SetDoubleValue(group, key, value); },
                [&](double* value) { advanced->GetDoubleValue(group, key, value); }, out);
            return;
        }
        case FeatureKind::kBoolean: {
            const std::optional<bool> value = ParseBoolean(*change.value);
            if (!value) {
                throw HostError(ExitCode::kUsage,
                                label + " takes true, false, 1 or 0, got '" + *change.value + "'");
            }
            CheckedCall("changing " + label,
                        [&] { return advanced->SetBoolValue(group, key, *value ? 1 : 0); });
            LONG current = 0;
            advanced->GetBoolValue(group, key, &current);
            out << label << ": " << (current != 0 ? "true" : "false") << '\n';
            if ((current != 0) != *value) {
                throw HostError(ExitCode::kFailure, "the grabber kept " + label + " at " +
                                                        (current != 0 ? "true" : "false"));
            }
            return;
        }
        case FeatureKind::kEnumeration: {
            const std::vector<FeatureEntry> entries = ReadEntries(advanced, feature);
            const std::optional<FeatureEntry> entry = ParseEntry(entries, *change.value);
            if (!entry) {
                std::ostringstream names;
                for (size_t i = 0; i < entries.size(); ++i) {
                    names << (i > 0 ? ", " : "") << entries[i].index << " " << entries[i].name;
                }
                throw HostError(ExitCode::kUsage, label + " has no entry '" + *change.value +
                                                      "' (its entries: " + names.str() + ")");
            }
            CheckedCall("changing " + label,
                        [&] { return advanced->SetEnumValue(group, key, entry->index); });
            LONG current = -1;
            advanced->GetEnumValue(group, key, &current);
            const std::optional<FeatureEntry> now = ParseEntry(entries, std::to_string(current));
            out << label << ": " << current << "  " << (now ? now->name : "") << '\n';
            if (current != entry->index) {
                throw HostError(ExitCode::kFailure, "the grabber kept " + label + " at " +
                                                        std::to_string(current) + ": " +
                                                        *change.value + " was not taken");
            }
            return;
        }
        case FeatureKind::kCommand:
        case FeatureKind::kUnsupported:
            break;
    }
    throw HostError(ExitCode::kUsage, label + " is of a kind tvnhost cannot set");
}

}  // namespace tvnhost
