// The two walks over the camera's feature tree: the extra features picked when a camera is
// opened, and the catalogue of groups and features refilled after every settings rebuild.

#include "advanced/feature_tree_walk.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "advanced/advanced_texts.h"
#include "platform/debug_log.h"
#include "platform/text.h"
#include "settings/bounds.h"
#include "settings/feature_node.h"

using tvn::platform::AnsiToUtf16;
using tvn::settings::FeatureNode;

namespace {

constexpr uint32_t kDisplayNameSize = 128;
// The parent name from which both walks start.
constexpr const char kRoot[] = "Root";

// Categories whose every child is an extra feature.
constexpr std::array<std::string_view, 4> kWholeCategories{"DigitalIO", "AnalogControls",
                                                           "AnalogControl", "LUT"};

// Driven by the acquisition stream and the region of interest, never by the host's page.
bool IsReservedFeature(std::string_view name) {
    constexpr std::array<std::string_view, 6> kReserved{
        "AcquisitionStart", "AcquisitionStop", "OffsetX", "OffsetY", "Height", "Width"};
    // Names must match in full and in case, so a feature whose name merely begins with "Width" is
    // not held back.
    return std::find(kReserved.begin(), kReserved.end(), name) != kReserved.end();
}

// Types without a case here, nested categories among them, become kUnsupported, and
// CatalogueFeature then leaves them out. A new kind needs a case here, and one in CatalogueFeature
// if it has a range or entries.
FeatureKind KindOfNodeType(uint32_t type) {
    switch (type) {
        case J_NODE_ENUMERATION:
            return FeatureKind::kEnumeration;
        case J_NODE_INTEGER:
            return FeatureKind::kInteger;
        case J_NODE_FLOAT:
            return FeatureKind::kFloat;
        case J_NODE_BOOLEAN:
            return FeatureKind::kBoolean;
        case J_NODE_COMMAND:
            return FeatureKind::kCommand;
        default:
            return FeatureKind::kUnsupported;
    }
}

// A child that is not found and a name that cannot be read give the same nullopt. The caller skips
// that position and goes on with the next.
std::optional<std::string> ChildNameAt(J_CameraHandle camera, const char* parent,
                                       uint32_t position) {
    FeatureNode child = FeatureNode::ChildAt(camera, parent, position);
    if (!child.found()) return std::nullopt;
    return child.Name();
}

// The position is stored as ForEachChoice reports it and is not counted again here.
void CatalogueEntries(CAdvanceSettingsStruct& catalogue, int32_t group, int32_t feature,
                      FeatureNode& node) {
    node.ForEachChoice(true, kDisplayNameSize, [&](const std::string& name, int32_t position) {
        catalogue.AddEnumEntry(group, feature, AnsiToUtf16(name), position);
    });
}

// Adds the feature first and then its entries or range under the same two keys. A node whose type
// cannot be read is treated like one of an unsupported type.
void CatalogueFeature(CAdvanceSettingsStruct& catalogue, int32_t group, int32_t feature,
                      FeatureNode& node, const std::string& name) {
    // A visibility that cannot be read is entered as 0 and does not keep the feature out.
    const uint32_t visibility = node.Visibility().value_or(0);
    const std::optional<uint32_t> type = node.Type();
    const FeatureKind kind = type ? KindOfNodeType(*type) : FeatureKind::kUnsupported;
    if (kind == FeatureKind::kUnsupported) return;
    catalogue.AddGroupFeature(group, feature, AnsiToUtf16(name), kind,
                              static_cast<int32_t>(visibility));
    switch (kind) {
        case FeatureKind::kEnumeration:
            CatalogueEntries(catalogue, group, feature, node);
            break;
        case FeatureKind::kInteger: {
            const int64_t minimum = node.IntegerMinimum();
            // A maximum of 4294967295 is entered as 2147483647. The value operations do not clamp
            // in this way: they keep the low 32 bits of what they read.
            const int64_t maximum = node.IntegerMaximum();
            // Held at the 32-bit range, so that a wide maximum does not read as -1.
            catalogue.SetIntegerRange(group, feature, tvn::settings::ClampBound(minimum),
                                      tvn::settings::ClampBound(maximum), 0);
            break;
        }
        case FeatureKind::kFloat: {
            const double minimum = node.DoubleMinimum();
            const double maximum = node.DoubleMaximum();
            // Floating-point limits are passed on as read, since the catalogue takes them as
            // doubles.
            catalogue.SetDoubleRange(group, feature, minimum, maximum, 0);
            break;
        }
        // Booleans and commands need no more than the entry added above.
        default:
            break;
    }
}

}  // namespace

namespace tvn::advanced {

// Goes through the tree and not through the added names, so the result keeps the camera's order
// and a name the camera lacks adds nothing. With children A, B, C and added names C, A, C the
// result is A, C.
std::vector<std::string> PickExtraFeatures(J_CameraHandle camera,
                                           const AddedFeatures& added_features) {
    std::vector<std::string> extra_features;
    const uint32_t root_count = FeatureNode::CountChildren(camera, kRoot);
    for (uint32_t i = 0; i < root_count; ++i) {
        const std::optional<std::string> category = ChildNameAt(camera, kRoot, i);
        if (!category) continue;
        const bool whole = std::find(kWholeCategories.begin(), kWholeCategories.end(), *category) !=
                           kWholeCategories.end();
        // May be the end iterator when the category is taken whole. It is dereferenced only after
        // the whole case has been dealt with, so that order must stay.
        const auto added = added_features.find(*category);
        if (!whole && added == added_features.end()) continue;
        const uint32_t count = FeatureNode::CountChildren(camera, category->c_str());
        for (uint32_t k = 0; k < count; ++k) {
            std::optional<std::string> name = ChildNameAt(camera, category->c_str(), k);
            if (!name) continue;
            // A category in both sets is taken whole, and its added names are then ignored.
            if (whole) {
                extra_features.push_back(std::move(*name));
                continue;
            }
            // Taken once, however often the added features name it.
            const std::vector<std::string>& wanted = added->second;
            if (std::find(wanted.begin(), wanted.end(), *name) != wanted.end()) {
                extra_features.push_back(std::move(*name));
            }
        }
    }
    return extra_features;
}

void FillCatalogue(J_CameraHandle camera, CAdvanceSettingsStruct& catalogue) {
    // Without this, groups and features of the previous fill could remain beside the new ones.
    catalogue.Clear();
    catalogue.SetStoreName(texts::kCatalogueName);
    const uint32_t root_count = FeatureNode::CountChildren(camera, kRoot);
    for (uint32_t i = 0; i < root_count; ++i) {
        FeatureNode category = FeatureNode::ChildAt(camera, kRoot, i);
        // Type() is optional, and an empty one never equals the category type, so a child whose
        // type cannot be read is skipped here too.
        if (!category.found() || category.Type() != J_NODE_CATEGORY) continue;
        const std::optional<std::string> category_name = category.Name();
        if (!category_name) continue;
        // The key is the position under the root, counting skipped children: if children 0 and 2
        // are categories and 1 is not, the groups are 0 and 2. Keys can therefore have gaps.
        const auto group = static_cast<int32_t>(i);
        catalogue.AddGroup(AnsiToUtf16(*category_name), group);
        const uint32_t count = FeatureNode::CountChildren(camera, category_name->c_str());
        for (uint32_t j = 0; j < count; ++j) {
            FeatureNode child = FeatureNode::ChildAt(camera, category_name->c_str(), j);
            if (!child.found()) continue;
            const std::optional<std::string> name = child.Name();
            if (!name || IsReservedFeature(*name)) continue;
            // The feature's key is likewise its position in the category. If a reserved feature
            // stands at 0, the next child still gets 1.
            CatalogueFeature(catalogue, group, static_cast<int32_t>(j), child, *name);
        }
    }
    // Logged at the end of each walk, even when no category was found.
    tvn::platform::LogPlain(texts::kCatalogueFilled);
}

}  // namespace tvn::advanced
