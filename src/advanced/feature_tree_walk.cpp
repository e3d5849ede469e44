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

using tvn::platform::AnsiToUtf16;

namespace {

// Reads the camera's features by parent name and position, through a few small readers that both
// walks share. One walk gathers a flat list of names from chosen categories; the other clears the
// catalogue and refills it with groups, features, value ranges and enumeration entries. Each goes
// two levels deep, the root's children and then their children, and skips a node that cannot be
// read instead of giving up. The readers leave the library's result in last_result_, so after a
// walk it tells of the latest recorded call only, not of the walk as a whole.
constexpr uint32_t kNodeNameSize = 256;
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

// A type without a case becomes kUnsupported, which CatalogueFeature drops; a category nested
// inside another category is therefore left out of the catalogue.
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

uint32_t CJAICard::CountChildren(const char* parent) {
    uint32_t count = 0;
    last_result_ = J_Camera_GetNumOfSubFeatures(camera_handle_, parent, &count);
    // A count that cannot be read gives no children, never a bound of whatever was there.
    return last_result_ == J_OK ? count : 0;
}

J_NodeHandle CJAICard::ChildAt(const char* parent, uint32_t position) {
    J_NodeHandle node = nullptr;
    last_result_ = J_Camera_GetSubFeatureByIndex(camera_handle_, parent, position, &node);
    // Callers test only the pointer, so a failed call must give null whatever it wrote to node.
    return last_result_ == J_OK ? node : nullptr;
}

std::optional<std::string> CJAICard::ReadNodeName(J_NodeHandle node) {
    std::array<char, kNodeNameSize> buffer{};
    uint32_t size = kNodeNameSize;
    last_result_ = J_Node_GetName(node, buffer.data(), &size, 0);
    if (last_result_ != J_OK) return std::nullopt;
    // Forces an end inside the buffer: a name that filled all 256 bytes is cut to 255 characters
    // instead of being read past the array.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

std::optional<std::string> CJAICard::ChildNameAt(const char* parent, uint32_t position) {
    const J_NodeHandle child = ChildAt(parent, position);
    if (child == nullptr) return std::nullopt;
    return ReadNodeName(child);
}

void CJAICard::BuildExtraFeatureList() {
    directory_.LoadAddedFeatures(*this);
    extra_features_.clear();
    const uint32_t root_count = CountChildren(kRoot);
    for (uint32_t i = 0; i < root_count; ++i) {
        const std::optional<std::string> category = ChildNameAt(kRoot, i);
        if (!category) continue;
        const bool whole = std::find(kWholeCategories.begin(), kWholeCategories.end(), *category) !=
                           kWholeCategories.end();
        // This iterator, and the reference taken from it below, point into added_features_, so
        // that container must stay unchanged until the loop is done with them. That is why the
        // added features are cleared only after the walk.
        const auto added = added_features_.find(*category);
        if (!whole && added == added_features_.end()) continue;
        const uint32_t count = CountChildren(category->c_str());
        for (uint32_t k = 0; k < count; ++k) {
            std::optional<std::string> name = ChildNameAt(category->c_str(), k);
            if (!name) continue;
            // Must be tested before added is used: a whole category such as LUT gets here even
            // when added_features_ has no entry for it, and added is then end(). For a category
            // that is both, every readable child is taken and the added names are not consulted.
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
    const uint32_t root_count = CountChildren(kRoot);
    for (uint32_t i = 0; i < root_count; ++i) {
        const J_NodeHandle category = ChildAt(kRoot, i);
        if (category == nullptr) continue;
        uint32_t type = 0;
        last_result_ = J_Node_GetType(category, &type);
        // A feature that hangs directly below the root is not a category and so makes no group.
        if (last_result_ != J_OK || type != J_NODE_CATEGORY) continue;
        const std::optional<std::string> category_name = ReadNodeName(category);
        if (!category_name) continue;
        // The group number is the position below the root and the feature number the position in
        // the category, so skipped nodes leave gaps. If the second of three root children is no
        // category, the groups are 0 and 2.
        const auto group = static_cast<int32_t>(i);
        // Added before its children are looked at, so a category whose children are all skipped
        // still appears as an empty group.
        AddGroup(AnsiToUtf16(*category_name), group);
        const uint32_t count = CountChildren(category_name->c_str());
        for (uint32_t j = 0; j < count; ++j) {
            const J_NodeHandle child = ChildAt(category_name->c_str(), j);
            if (child == nullptr) continue;
            const std::optional<std::string> name = ReadNodeName(child);
            if (!name || IsReservedFeature(*name)) continue;
            CatalogueFeature(group, static_cast<int32_t>(j), child, *name);
        }
    }
    tvn::camera::LogPlain("FillGigEVisionStruct OK");
}

void CJAICard::CatalogueFeature(int32_t group, int32_t feature, J_NodeHandle node,
                                const std::string& name) {
    uint32_t visibility = 0;
    last_result_ = J_Node_GetVisibility(node, &visibility);
    // A visibility that cannot be read counts as 0 and the feature is kept, whereas a type that
    // cannot be read drops the feature below.
    if (last_result_ != J_OK) visibility = 0;
    uint32_t type = 0;
    last_result_ = J_Node_GetType(node, &type);
    const FeatureKind kind =
        last_result_ == J_OK ? KindOfNodeType(type) : FeatureKind::kUnsupported;
    if (kind == FeatureKind::kUnsupported) return;
    // The feature goes in first, because the range and entry calls below refer to it by the same
    // group and feature numbers.
    AddGroupFeature(group, feature, AnsiToUtf16(name), kind, static_cast<int32_t>(visibility));
    switch (kind) {
        case FeatureKind::kEnumeration:
            CatalogueEntries(group, feature, node);
            break;
        case FeatureKind::kInteger: {
            int64_t minimum = 0;
            int64_t maximum = 0;
            // Each bound is read by itself and a failed read counts as 0: a minimum of -10 with an
            // unreadable maximum gives the range -10 to 0. These results do not go into
            // last_result_.
            if (J_Node_GetMinInt64(node, &minimum) != J_OK) minimum = 0;
            if (J_Node_GetMaxInt64(node, &maximum) != J_OK) maximum = 0;
            // Held at the 32-bit range, so that a wide maximum does not read as -1.
            SetIntegerRange(group, feature, tvn::settings::ClampBound(minimum),
                            tvn::settings::ClampBound(maximum), 0);
            break;
        }
        case FeatureKind::kFloat: {
            double minimum = 0.0;
            double maximum = 0.0;
            if (J_Node_GetMinDouble(node, &minimum) != J_OK) minimum = 0.0;
            if (J_Node_GetMaxDouble(node, &maximum) != J_OK) maximum = 0.0;
            SetDoubleRange(group, feature, minimum, maximum, 0);
            break;
        }
        // Boolean and command features have neither range nor entries; what was added above is all
        // they need.
        default:
            break;
    }
}

void CJAICard::CatalogueEntries(int32_t group, int32_t feature, J_NodeHandle node) {
    uint32_t count = 0;
    last_result_ = J_Node_GetNumOfEnumEntries(node, &count);
    if (last_result_ != J_OK) count = 0;
    for (uint32_t k = 0; k < count; ++k) {
        J_NodeHandle entry = nullptr;
        last_result_ = J_Node_GetEnumEntryByIndex(node, k, &entry);
        // The entry index is the position among all entries, so offered indexes have gaps.
        if (last_result_ != J_OK || entry == nullptr || !IsReadWrite(entry)) continue;
        const std::optional<std::string> display_name = ReadDisplayName(entry, kDisplayNameSize);
        if (display_name) {
            // With entries 0, 1 and 2, of which 1 is not read-write, the indexes added are 0 and
            // 2. Each is still the index that J_Node_GetEnumEntryByIndex takes.
            AddEnumEntry(group, feature, AnsiToUtf16(*display_name), static_cast<int32_t>(k));
        }
    }
}
