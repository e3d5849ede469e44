// The two walks over the camera's feature tree: the extra features picked when a camera is
// opened, and the catalogue of groups and features refilled after every settings rebuild.

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "camera/camera_directory.h"
#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "platform/text.h"
#include "settings/bounds.h"
#include "settings/feature_node.h"

using tvn::platform::AnsiToUtf16;
using tvn::settings::FeatureNode;

namespace {

constexpr uint32_t kDisplayNameSize = 128;
constexpr const char kRoot[] = "Root";

// Categories whose every child is an extra feature.
constexpr std::array<std::string_view, 4> kWholeCategories{"DigitalIO", "AnalogControls",
                                                           "AnalogControl", "LUT"};

// Driven by the acquisition stream and the region of interest, never by the host's page.
bool IsReservedFeature(std::string_view name) {
    constexpr std::array<std::string_view, 6> kReserved{
        "AcquisitionStart", "AcquisitionStop", "OffsetX", "OffsetY", "Height", "Width"};
    return std::find(kReserved.begin(), kReserved.end(), name) != kReserved.end();
}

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

}  // namespace

std::optional<std::string> CJAICard::ChildNameAt(const char* parent, uint32_t position) const {
    FeatureNode child = FeatureNode::ChildAt(session_.handle(), parent, position);
    if (!child.found()) return std::nullopt;
    return child.Name();
}

void CJAICard::BuildExtraFeatureList() {
    directory_.LoadAddedFeatures(*this);
    extra_features_.clear();
    const uint32_t root_count = FeatureNode::CountChildren(session_.handle(), kRoot);
    for (uint32_t i = 0; i < root_count; ++i) {
        const std::optional<std::string> category = ChildNameAt(kRoot, i);
        if (!category) continue;
        const bool whole = std::find(kWholeCategories.begin(), kWholeCategories.end(), *category) !=
                           kWholeCategories.end();
        const auto added = added_features_.find(*category);
        if (!whole && added == added_features_.end()) continue;
        const uint32_t count = FeatureNode::CountChildren(session_.handle(), category->c_str());
        for (uint32_t k = 0; k < count; ++k) {
            std::optional<std::string> name = ChildNameAt(category->c_str(), k);
            if (!name) continue;
            if (whole) {
                extra_features_.push_back(std::move(*name));
                continue;
            }
            // Taken once, however often the added features name it.
            const std::vector<std::string>& wanted = added->second;
            if (std::find(wanted.begin(), wanted.end(), *name) != wanted.end()) {
                extra_features_.push_back(std::move(*name));
            }
        }
    }
    directory_.ClearAddedFeatures(*this);
}

void CJAICard::FillGigEVisionStruct() {
    Clear();
    SetStoreName(u"JAI GigE Camera");
    const uint32_t root_count = FeatureNode::CountChildren(session_.handle(), kRoot);
    for (uint32_t i = 0; i < root_count; ++i) {
        FeatureNode category = FeatureNode::ChildAt(session_.handle(), kRoot, i);
        if (!category.found() || category.Type() != J_NODE_CATEGORY) continue;
        const std::optional<std::string> category_name = category.Name();
        if (!category_name) continue;
        const auto group = static_cast<int32_t>(i);
        AddGroup(AnsiToUtf16(*category_name), group);
        const uint32_t count =
            FeatureNode::CountChildren(session_.handle(), category_name->c_str());
        for (uint32_t j = 0; j < count; ++j) {
            FeatureNode child = FeatureNode::ChildAt(session_.handle(), category_name->c_str(), j);
            if (!child.found()) continue;
            const std::optional<std::string> name = child.Name();
            if (!name || IsReservedFeature(*name)) continue;
            CatalogueFeature(group, static_cast<int32_t>(j), child, *name);
        }
    }
    tvn::camera::LogPlain("FillGigEVisionStruct OK");
}

void CJAICard::CatalogueFeature(int32_t group, int32_t feature, FeatureNode& node,
                                const std::string& name) {
    const uint32_t visibility = node.Visibility().value_or(0);
    const std::optional<uint32_t> type = node.Type();
    const FeatureKind kind = type ? KindOfNodeType(*type) : FeatureKind::kUnsupported;
    if (kind == FeatureKind::kUnsupported) return;
    AddGroupFeature(group, feature, AnsiToUtf16(name), kind, static_cast<int32_t>(visibility));
    switch (kind) {
        case FeatureKind::kEnumeration:
            CatalogueEntries(group, feature, node);
            break;
        case FeatureKind::kInteger: {
            const int64_t minimum = node.IntegerMinimum();
            const int64_t maximum = node.IntegerMaximum();
            // Held at the 32-bit range, so that a wide maximum does not read as -1.
            SetIntegerRange(group, feature, tvn::settings::ClampBound(minimum),
                            tvn::settings::ClampBound(maximum), 0);
            break;
        }
        case FeatureKind::kFloat: {
            const double minimum = node.DoubleMinimum();
            const double maximum = node.DoubleMaximum();
            SetDoubleRange(group, feature, minimum, maximum, 0);
            break;
        }
        default:
            break;
    }
}

void CJAICard::CatalogueEntries(int32_t group, int32_t feature, FeatureNode& node) {
    node.ForEachChoice(true, kDisplayNameSize, [&](const std::string& name, int32_t position) {
        AddEnumEntry(group, feature, AnsiToUtf16(name), position);
    });
}
