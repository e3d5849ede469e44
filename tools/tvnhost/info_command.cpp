/*
 * Prints a report on a loaded grabber: its image format and camera, then its settings, adjustments
 * and advanced features. RunInfo loads the grabber and hands one interface to each printing
 * function, and they write to the same stream in turn. Settings and adjustments are walked by
 * position, and the key found at a position is what the value calls take. Output variables are set
 * before the calls, so a call that writes nothing leaves a known value to print.
 */
#include <string>

#include "com/scoped_bstr.h"
#include "commands.h"
#include "feature_catalogue.h"
#include "grabber.h"
#include "loaded_grabber.h"
#include "platform/text.h"

namespace tvnhost {
namespace {

std::string Text(const tvn::com::ScopedBstr& text) {
    return tvn::platform::Utf16ToUtf8(text.ToU16String());
}

// Setting number 0, the camera list, names the camera the grabber holds.
std::string CurrentCamera(ITavrinSettingsProp* settings) {
    LONG choices = 0, current = -1;
    settings->GetChoiceCount(0, &choices);
    if (choices <= 0) return "(the settings interface offers no camera list)";
    settings->GetCurrentChoice(0, &current);
    // GetCurrentChoice gives a choice's value, not its position in the list, so the name is found
    // by comparing values. If no choice matches, the number itself is reported.
    for (LONG i = 0; i < choices; ++i) {
        tvn::com::ScopedBstr name;
        LONG value = 0;
        settings->GetChoiceInfo(0, i, name.Receive(), &value);
        if (value == current) return Text(name);
    }
    return "(camera " + std::to_string(current) + " of the camera list)";
}

void PrintSettings(ITavrinSettingsProp* settings, std::ostream& out) {
    LONG count = 0;
    settings->GetSettingCount(&count);
    out << "\nsettings (" << count << "):\n";
    for (LONG i = 0; i < count; ++i) {
        tvn::com::ScopedBstr name;
        LONG key = 0, choices = 0, current = 0;
        // i is only the position in the list; the calls below need the key that this one returns.
        settings->GetSettingInfo(i, name.Receive(), &key);
        settings->GetChoiceCount(key, &choices);
        settings->GetCurrentChoice(key, &current);
        out << "  " << Text(name) << " [key " << key << "]:\n";
        for (LONG c = 0; c < choices; ++c) {
            tvn::com::ScopedBstr choice;
            LONG value = 0;
            settings->GetChoiceInfo(key, c, choice.Receive(), &value);
            // Both prefixes are four characters wide, so the star on the current choice does not
            // shift the columns.
            out << (value == current ? "  * " : "    ") << "  " << value << "  " << Text(choice)
                << '\n';
        }
    }
}

void PrintAdjustments(ITavrinAdjustment* adjustment, std::ostream& out) {
    LONG count = 0;
    adjustment->GetAdjustmentCount(&count);
    out << "\nadjustments (" << count << "):\n";
    for (LONG i = 0; i < count; ++i) {
        tvn::com::ScopedBstr name;
        LONG key = 0, minimum = 0, maximum = 0, integer = 0, a1 = 0, a2 = 0, a3 = 0, command = 0;
        double minimum_double = 0, maximum_double = 0;
        // One call delivers the integer range, the floating-point range and the flags that tell
        // which of them applies.
        adjustment->GetAdjustmentInfo(i, &key, name.Receive(), &minimum, &maximum, &minimum_double,
                                      &maximum_double, &integer, &a1, &a2, &a3, &command);
        out << "  " << Text(name) << " [key " << key << "]: ";
        // Commands are sorted out first because no value is read for them. For the rest, the
        // integer flag selects the getter and the matching range, so an integer adjustment never
        // shows the double limits.
        if (command != 0) {
            out << "command\n";
        } else if (integer != 0) {
            LONG value = 0;
            adjustment->GetAdjustmentInt(key, &value);
            out << value << " (" << minimum << " to " << maximum << ")\n";
        } else {
            double value = 0;
            adjustment->GetAdjustmentDouble(key, &value);
            out << value << " (" << minimum_double << " to " << maximum_double << ")\n";
        }
    }
}

// The feature catalogue as the host's advanced page shows it: each group with its key, each
// feature with its kind, value and range or entries, and whether it can be written.
void PrintAdvanced(ITavrinAdvanceSettingsProp* advanced, bool all, std::ostream& out) {
    tvn::com::ScopedBstr store;
    advanced->GetStoreName(store.Receive());
    LONG groups = 0;
    advanced->GetGroupCount(&groups);
    out << "\nadvanced settings";
    if (store.Length() > 0) out << " of " << Text(store);
    out << " (" << groups << (groups == 1 ? " group" : " groups") << "):\n";
    LONG hidden = 0;
    // Starts at -1 so that group 0 gets its heading as well.
    LONG last_group = -1;
    for (const CatalogueFeature& feature : ReadCatalogue(advanced)) {
        // A heading is printed whenever the group number changes, which gives one heading per
        // group as long as ReadCatalogue returns the features of a group next to each other.
        if (feature.group != last_group) {
            out << "  " << feature.group_name << " [group " << feature.group
                << "]:" << (feature.key < 0 ? " (no features)" : "") << '\n';
            last_group = feature.group;
        }
        // A negative key marks an entry that stands for a group without features: its heading has
        // been printed and there is nothing to query.
        if (feature.key < 0) continue;
        constexpr LONG kInvisible = 3;
        // This comes after the heading, so a group whose features are all invisible still appears
        // by name, without the "(no features)" note. Skipped features are counted for the closing
        // line.
        if (feature.visibility >= kInvisible && !all) {
            ++hidden;
            continue;
        }
        // Stays 0 when the call writes nothing, and the feature is then shown as read-only.
        LONG writable = 0;
        advanced->IsFeatureWritable(feature.group, feature.key, &writable);
        out << "    " << feature.name << " [" << KindName(feature.kind) << "]";
        // A command has no value, so only its name, kind and access are shown.
        if (feature.kind != static_cast<LONG>(FeatureKind::kCommand)) {
            out << ": " << FeatureValueText(advanced, feature);
        }
        out << (writable != 0 ? "" : ", read-only")
            << (feature.visibility >= kInvisible ? ", invisible" : "") << '\n';
        // Only enumerations go on to list their entries.
        if (feature.kind != static_cast<LONG>(FeatureKind::kEnumeration)) continue;
        LONG current = -1;
        advanced->GetEnumValue(feature.group, feature.key, &current);
        for (const FeatureEntry& entry : ReadEntries(advanced, feature)) {
            // The current entry is recognised by its index, whereas the choices of a setting are
            // compared by value.
            out << (entry.index == current ? "      * " : "        ") << "  " << entry.index << "  "
                << entry.name << '\n';
        }
    }
    // With --all nothing is skipped, so the count stays 0 and the hint is left out.
    if (hidden > 0) out << "  (" << hidden << " invisible features not shown; --all shows them)\n";
}

}  // namespace

ExitCode RunInfo(const CommonOptions& common, const InfoOptions& options, ModuleDebugOutput& debug,
                 std::ostream& out) {
    LoadedGrabber loaded(common);
    // Passes on what the module wrote while loading; the second call at the end covers the queries
    // made for the report.
    debug.Relay();
    Grabber& grabber = loaded.grabber();
    // Read before anything is printed: when the region of interest cannot be read, the HostError
    // leaves here with no part of the report written.
    const ImageFormat format = grabber.ReadImageFormat();
    out << "module:             " << loaded.module().description() << '\n'
        << "camera:             " << CurrentCamera(grabber.settings()) << '\n'
        << "region of interest: " << format.width << " x " << format.height << " at ("
        << format.x_offset << ", " << format.y_offset << ")\n"
        << "image size:         " << format.image_bytes << " bytes\n"
        << "bits per pixel:     " << format.bits_per_pixel << '\n'
        << "bit depth:          " << format.bit_depth << '\n'
        << "format code:        " << format.format_code << " ("
        << FormatCodeName(format.format_code) << ")\n";
    PrintSettings(grabber.settings(), out);
    PrintAdjustments(grabber.adjustment(), out);
    PrintAdvanced(grabber.advanced(), options.all_features, out);
    debug.Relay();
    return ExitCode::kSuccess;
}

}  // namespace tvnhost
