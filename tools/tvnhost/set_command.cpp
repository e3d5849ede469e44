// tvnhost set: changes settings and adjustments by key and features of the catalogue by group and
// name through the grabber's host interfaces, then shows what the grabber reads back and the
// image format that follows.

#include <string>
#include <vector>

#include "commands.h"
#include "grabber.h"
#include "grabber_changes.h"
#include "host_error.h"
#include "loaded_grabber.h"

namespace tvnhost {

ExitCode RunSet(const CommonOptions& common, const SetOptions& options, ModuleDebugOutput& debug,
                std::ostream& out) {
    const std::vector<Change> settings = ParseChanges(options.settings, "--setting");
    const std::vector<Change> adjustments = ParseChanges(options.adjustments, "--adjustment");
    const std::vector<FeatureChange> features = ParseFeatureChanges(options.features, "--feature");
    if (settings.empty() && adjustments.empty() && features.empty()) {
        throw HostError(ExitCode::kUsage,
                        "nothing to set: give --setting, --adjustment or --feature");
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
    for (const FeatureChange& change : features) {
        ChangeFeature(grabber, change, out);
        debug.Relay();
    }
    const ImageFormat format = grabber.ReadImageFormat();
    out << "image: " << format.width << " x " << format.height << " at (" << format.x_offset << ", "
        << format.y_offset << "), " << format.image_bytes << " bytes, format code "
        << format.format_code << " (" << FormatCodeName(format.format_code) << ")\n";
    debug.Relay();
    // The camera has the values; the next opening applies only what was saved.
    if (const std::vector<std::string> faults = debug.StoreFaults(); !faults.empty()) {
        throw HostError(ExitCode::kOutput,
                        "the camera took the changes, but they were not saved: " + faults.front());
    }
    return ExitCode::kSuccess;
}

}  // namespace tvnhost
