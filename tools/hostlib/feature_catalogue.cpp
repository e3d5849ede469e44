#include "feature_catalogue.h"

#include <sstream>

#include "com/scoped_bstr.h"
#include "platform/text.h"

namespace tvnhost {
namespace {

std::string Text(const tvn::com::ScopedBstr& text) {
    return tvn::platform::Utf16ToUtf8(text.ToU16String());
}

}  // namespace

std::string KindName(LONG kind) {
    switch (static_cast<FeatureKind>(kind)) {
        case FeatureKind::kEnumeration:
            return "enumeration";
        case FeatureKind::kInteger:
            return "integer";
        case FeatureKind::kFloat:
            return "float";
        case FeatureKind::kBoolean:
            return "boolean";
        case FeatureKind::kCommand:
            return "command";
        case FeatureKind::kUnsupported:
            break;
    }
    return "kind " + std::to_string(kind);
}

std::vector<CatalogueFeature> ReadCatalogue(ITavrinAdvanceSettingsProp* advanced) {
    std::vector<CatalogueFeature> features;
    LONG groups = 0;
    advanced->GetGroupCount(&groups);
    for (LONG g = 0; g < groups; ++g) {
        tvn::com::ScopedBstr group_name;
        LONG group = 0;
        LONG count = 0;
        advanced->GetGroup(g, &group, group_name.Receive());
        advanced->GetFeatureCount(group, &count);
        for (LONG f = 0; f < count; ++f) {
            tvn::com::ScopedBstr name;
            CatalogueFeature feature{group, 0, Text(group_name), {}, 0, 0};
            advanced->GetFeature(f, group, &feature.key, name.Receive(), &feature.kind,
                                 &feature.visibility);
            feature.name = Text(name);
            features.push_back(std::move(feature));
        }
        // A group without features is still listed, by a record of no name.
        if (count == 0) features.push_back({group, -1, Text(group_name), {}, -1, 0});
    }
    return features;
}

std::optional<CatalogueFeature> FindFeature(ITavrinAdvanceSettingsProp* advanced,
                                            const std::string& group_name,
                                            const std::string& name) {
    for (CatalogueFeature& feature : ReadCatalogue(advanced)) {
        if (feature.key >= 0 && feature.group_name == group_name && feature.name == name) {
            return feature;
        }
    }
    return std::nullopt;
}

std::vector<FeatureEntry> ReadEntries(ITavrinAdvanceSettingsProp* advanced,
                                      const CatalogueFeature& feature) {
    std::vector<FeatureEntry> entries;
    LONG count = 0;
    advanced->GetEnumEntryCount(feature.group, feature.key, &count);
    for (LONG e = 0; e < count; ++e) {
        tvn::com::ScopedBstr name;
        LONG index = 0;
        advanced->GetEnumEntry(e, feature.group, feature.key, name.Receive(), &index);
        entries.push_back({index, Text(name)});
    }
    return entries;
}

std::string FeatureValueText(ITavrinAdvanceSettingsProp* advanced,
                             const CatalogueFeature& feature) {
    const LONG group = feature.group;
    const LONG key = feature.key;
    std::ostringstream text;
    switch (static_cast<FeatureKind>(feature.kind)) {
        case FeatureKind::kEnumeration: {
            LONG entry = -1;
            advanced->GetEnumValue(group, key, &entry);
            for (const FeatureEntry& e : ReadEntries(advanced, feature)) {
                if (e.index == entry) return e.name + " (entry " + std::to_string(entry) + ")";
            }
            return "entry " + std::to_string(entry);
        }
        case FeatureKind::kInteger: {
            LONG value = 0, minimum = 0, maximum = 0, flag = 0;
            advanced->GetIntegerValue(group, key, &value);
            advanced->GetIntegerRange(group, key, &minimum, &maximum, &flag);
            text << value << " (" << minimum << " to " << maximum << ")";
            return text.str();
        }
        case FeatureKind::kFloat: {
            double value = 0, minimum = 0, maximum = 0;
            LONG flag = 0;
            advanced->GetDoubleValue(group, key, &value);
            advanced->GetDoubleRange(group, key, &minimum, &maximum, &flag);
            text << value << " (" << minimum << " to " << maximum << ")";
            return text.str();
        }
        case FeatureKind::kBoolean: {
            LONG value = 0;
            advanced->GetBoolValue(group, key, &value);
            return value != 0 ? "true" : "false";
        }
        case FeatureKind::kCommand:
            return "command";
        case FeatureKind::kUnsupported:
            break;
    }
    return KindName(feature.kind);
}

}  // namespace tvnhost
