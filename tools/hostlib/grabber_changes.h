#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "grabber.h"

namespace tvnhost {

// A setting's or an adjustment's change, "KEY=VALUE".
struct Change {
    LONG key = 0;
    std::string value;  // the text after '='
};
// Throws HostError (kUsage) "OPTION expects KEY=VALUE, got '...'" for a text that is not one.
std::vector<Change> ParseChanges(const std::vector<std::string>& texts, const char* option);

// "GROUP/FEATURE=VALUE", or "GROUP/FEATURE" for a command. A feature's name may hold '=', and so
// may an entry's: the catalogue decides where the name ends (ChangeFeature).
struct FeatureChange {
    std::string group;
    std::string rest;  // FEATURE or FEATURE=VALUE
};
// Throws HostError (kUsage) "OPTION expects GROUP/FEATURE=VALUE, got '...'" for a text that is
// not one.
std::vector<FeatureChange> ParseFeatureChanges(const std::vector<std::string>& texts,
                                               const char* option);

// A choice of a setting: the value SetCurrentChoice takes and its name.
struct SettingChoice {
    LONG value = 0;
    std::string name;
};
// The choices of the setting `key`, in the grabber's order.
std::vector<SettingChoice> ReadChoices(ITavrinSettingsProp* settings, LONG key);

// Each change is checked against what the grabber offers (HostError kUsage before anything is
// changed), made, read back and shown on `out` ("Exposure Time [key 10]: 400 (2 to 792)"); a
// value the grabber did not take is a HostError (kFailure).
void ChangeSetting(Grabber& grabber, const Change& change, std::ostream& out);
void ChangeAdjustment(Grabber& grabber, const Change& change, std::ostream& out);
void ChangeFeature(Grabber& grabber, const FeatureChange& change, std::ostream& out);

}  // namespace tvnhost
