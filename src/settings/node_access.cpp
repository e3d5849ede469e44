// The card's access to one feature node by name: look-up, access mode, display name, the
// current choice of an enumeration and the writing of a choice.

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "camera/debug_log.h"
#include "camera/jai_card.h"
#include "platform/text.h"

namespace {

constexpr size_t kNameBufferSize = 512;

// Nodes that a fixed setting or adjustment saves under a name of its own, and the form of that
// value. A feature written by name is saved under that name too when the two mean the same, so
// that the older fixed value is not restored over it at the next opening.
struct FixedSavedName {
    std::string_view node;
    std::string_view saved_name;
    CJAICard::SavedForm form;
};
constexpr std::array<FixedSavedName, 3> kFixedSavedNames{{
    {"PixelFormat", "ImageFormat", CJAICard::SavedForm::kEntryPosition},
    {"ExposureTimeRaw", "ExposureTime", CJAICard::SavedForm::kInteger},
    {"GevSCPSPacketSize", "PacketSize", CJAICard::SavedForm::kInteger},
}};

// A boolean that refuses the enumeration entry calls, as some cameras' booleans do: its value,
// 1 or 0, then stands for its choice.
bool IsEntrylessBoolean(J_NodeHandle node) {
    uint32_t type = 0;
    uint32_t count = 0;
    return J_Node_GetType(node, &type) == J_OK && type == J_NODE_BOOLEAN &&
           J_Node_GetNumOfEnumEntries(node, &count) != J_OK;
}

}  // namespace

J_NodeHandle CJAICard::FindNode(const char* name) {
    J_NodeHandle node = nullptr;
    last_result_ = J_Camera_GetNodeByName(camera_handle_, name, &node);
    return last_result_ == J_OK ? node : nullptr;
}

J_NodeHandle CJAICard::FindExtraFeature(int32_t key, const std::string** name) {
    // Keys below 21, negative ones included, and keys past the list name no feature.
    if (key < kFirstExtraFeatureKey) return nullptr;
    const auto position = static_cast<size_t>(key - kFirstExtraFeatureKey);
    if (position >= extra_features_.size()) return nullptr;
    *name = &extra_features_[position];
    return FindNode((*name)->c_str());
}

bool CJAICard::IsReadWrite(J_NodeHandle node) {
    uint32_t mode = 0;
    last_result_ = J_Node_GetAccessMode(node, &mode);
    return last_result_ == J_OK && mode == J_ACCESS_READ_WRITE;
}

std::optional<std::string> CJAICard::ReadDisplayName(J_NodeHandle node, uint32_t capacity) {
    std::array<char, kNameBufferSize> buffer{};
    uint32_t size = std::min<uint32_t>(capacity, kNameBufferSize);
    last_result_ = J_Node_GetDisplayName(node, buffer.data(), &size);
    if (last_result_ != J_OK) return std::nullopt;
    // A camera that fills the buffer to its end leaves no terminator of its own.
    buffer[std::min<size_t>(capacity, kNameBufferSize) - 1] = '\0';
    return std::string(buffer.data());
}

int32_t CJAICard::CurrentChoiceOf(J_NodeHandle node) {
    int64_t current = 0;
    last_result_ = J_Node_GetValueInt64(node, 0, &current);
    uint32_t count = 0;
    last_result_ = J_Node_GetNumOfEnumEntries(node, &count);
    if (last_result_ != J_OK) {
        if (IsEntrylessBoolean(node)) return current != 0 ? 1 : 0;
        count = 0;
    }
    for (uint32_t position = 0; position < count; ++position) {
        J_NodeHandle entry = nullptr;
        int64_t value = 0;
        // An entry that cannot be fetched matches nothing, even a current value of 0.
        if (J_Node_GetEnumEntryByIndex(node, position, &entry) == J_OK &&
            J_Node_GetEnumEntryValue(entry, &value) == J_OK && value == current) {
            return static_cast<int32_t>(position);
        }
    }
    return 0;
}

J_Status CJAICard::WriteChoice(J_NodeHandle node, int32_t position) {
    if (position < 0) {
        last_result_ = J_ERR_INVALID_PARAMETER;
        return last_result_;
    }
    J_NodeHandle entry = nullptr;
    int64_t value = 0;
    last_result_ = J_Node_GetEnumEntryByIndex(node, static_cast<uint32_t>(position), &entry);
    if (last_result_ == J_OK) last_result_ = J_Node_GetEnumEntryValue(entry, &value);
    if (last_result_ != J_OK) {
        const J_Status fetch = last_result_;
        if (position > 1 || !IsEntrylessBoolean(node)) {
            last_result_ = fetch;
            return fetch;
        }
        value = position;
    }
    last_result_ = J_Node_SetValueInt64(node, 0, value);
    return last_result_;
}

void CJAICard::OfferChoices(J_NodeHandle node, int32_t key, bool writable_entries_only) {
    constexpr uint32_t kEntryNameSize = 128;
    uint32_t count = 0;
    last_result_ = J_Node_GetNumOfEnumEntries(node, &count);
    if (last_result_ != J_OK) count = 0;
    for (uint32_t position = 0; position < count; ++position) {
        J_NodeHandle entry = nullptr;
        last_result_ = J_Node_GetEnumEntryByIndex(node, position, &entry);
        if (last_result_ != J_OK) continue;
        if (writable_entries_only && !IsReadWrite(entry)) continue;
        const std::optional<std::string> name = ReadDisplayName(entry, kEntryNameSize);
        if (!name) continue;
        tvn::camera::LogPlain(*name);
        AddChoice(key, tvn::platform::AnsiToUtf16(*name), static_cast<int32_t>(position));
    }
}

void CJAICard::SaveSetting(uint32_t value, std::string_view name) {
    if (settings_loading_ == 0) WriteRegistryDword(value, name);
}

void CJAICard::FinishFeatureWrite(J_Status written, const std::string& name, const char* failure,
                                  uint32_t saved, SavedForm form) {
    last_result_ = written;
    // A changed feature (binning, for example) can change the maximum size and the pixel format.
    RefreshImageGeometry();
    if (written != J_OK) {
        tvn::camera::LogPrefixed("%s%s", failure, name.c_str());
        return;
    }
    SaveFeatureValue(saved, name, form);
}

void CJAICard::FinishChoiceWrite(J_Status written, const std::string& name, int32_t index) {
    constexpr size_t kMessageSize = 512;
    RefreshImageGeometry();
    if (written != J_OK) {
        tvn::camera::LogPlainFormatted(kMessageSize, "JAI - GigE %s Set %d Error :%d", name.c_str(),
                                       index, written);
        return;
    }
    // The index is saved, not the entry's value.
    SaveFeatureValue(static_cast<uint32_t>(index), name, SavedForm::kEntryPosition);
}

void CJAICard::SaveFeatureValue(uint32_t value, std::string_view name, SavedForm form) {
    SaveSetting(value, name);
    for (const FixedSavedName& fixed : kFixedSavedNames) {
        if (fixed.node == name && fixed.form == form) SaveSetting(value, fixed.saved_name);
    }
}
