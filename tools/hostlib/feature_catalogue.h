#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/advance_settings_prop.h"

namespace tvnhost {

std::string KindName(LONG kind);

struct FeatureEntry {
    LONG index = 0;  // what GetEnumValue gives and SetEnumValue takes
    std::string name;
};

// One feature as the host's advanced page finds it: by position, then addressed by keys.
struct CatalogueFeature {
    LONG group = 0;
    LONG key = 0;
    std::string group_name;
    std::string name;
    LONG kind = 0;
    LONG visibility = 0;
};

std::vector<CatalogueFeature> ReadCatalogue(ITavrinAdvanceSettingsProp* advanced);
std::optional<CatalogueFeature> FindFeature(ITavrinAdvanceSettingsProp* advanced,
                                            const std::string& group_name, const std::string& name);
std::vector<FeatureEntry> ReadEntries(ITavrinAdvanceSettingsProp* advanced,
                                      const CatalogueFeature& feature);
// The value as the interface reads it, with its range, e.g. "12 (0 to 255)", "Mono 8 (entry
// 0)", "true", "command".
std::string FeatureValueText(ITavrinAdvanceSettingsProp* advanced, const CatalogueFeature& feature);

}  // namespace tvnhost
