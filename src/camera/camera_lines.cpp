/*
 * Answers the host's questions about the camera's two input lines. Live states come from
 * ReadBooleanNode, which looks up a status node and reads it as text on every call; ReadInputState
 * and GetInputLevel turn its result into their own codes. The remaining methods return fixed
 * names, masks and counts, or values the host stored earlier. Failure is reported differently by
 * each reader, so their return values cannot be interchanged.
 */
#include "camera/camera_lines.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "camera/camera_texts.h"
#include "com/scoped_bstr.h"
#include "platform/debug_log.h"
#include "platform/debug_output.h"
#include "settings/feature_node.h"

using tvn::platform::LogPlainFormatted;
using tvn::settings::FeatureNode;

namespace {

namespace texts = tvn::camera::texts;

// Node names count from 0 while the masks are 1 and 2, so mask 1 belongs to "Line0Status" and mask
// 2 to "Line1Status".
constexpr const char* kFirstLineNode = "Line0Status";
constexpr const char* kSecondLineNode = "Line1Status";
constexpr uint32_t kFirstLine = 1;
constexpr uint32_t kSecondLine = 2;
constexpr size_t kMessageSize = 512;
constexpr uint32_t kValueTextSize = 50;

// Copies a fixed text, terminator included, into the host's buffer.
template <typename Char, size_t size>
void WriteText(Char* buffer, const Char (&text)[size]) {
    // The size is in bytes, so char16_t texts are copied whole too. The buffer's length is not
    // known here: the caller must provide room for the text and its terminator.
    std::memcpy(buffer, text, sizeof text);
}

}  // namespace

std::optional<bool> CameraLines::ReadBooleanNode(const char* name) const {
    const auto in_use = session_.LockForUse();
    FeatureNode node = session_.FindNode(name);
    // The type is not used: a node that cannot tell it is not read.
    if (node.result() == J_OK) node.Type();
    // Catches both a failed look-up and a failed type query.
    if (node.result() != J_OK) {
        LogPlainFormatted(kMessageSize, texts::kLineNodeNotRead, name, node.result());
        return std::nullopt;
    }
    const std::optional<std::string> text = node.ReadText(kValueTextSize);
    if (!text) {
        LogPlainFormatted(kMessageSize, texts::kLineValueNotRead, name, node.result());
        return std::nullopt;
    }
    // "0" gives false and "1" true; a text that does not begin with a number converts to 0 and so
    // gives false.
    return std::strtol(text->c_str(), nullptr, 10) != 0;
}

int32_t CameraLines::ReadInputState(uint32_t watched_line, uint32_t* state) const {
    *state = 0;
    // Any other mask, 3 for both lines included, counts as a successful read with state 0, and no
    // node is touched.
    if (watched_line != kFirstLine && watched_line != kSecondLine) return 1;
    // An unreadable line is a failed read, not a low line.
    const auto set = ReadBooleanNode(watched_line == kFirstLine ? kFirstLineNode : kSecondLineNode);
    if (!set) return 0;
    // The state receives the line's mask rather than 1: a set second line gives 2.
    if (*set) *state = watched_line;
    return 1;
}

int32_t CameraLines::GetInputLevel(uint32_t line) const {
    // No mask is rejected here, unlike in ReadInputState: 0 or 3 reads the first line.
    const auto set = ReadBooleanNode(line == kSecondLine ? kSecondLineNode : kFirstLineNode);
    if (!set) return 2;
    // The opposite sense of ReadInputState: a set status is level 0.
    return *set ? 0 : 1;
}

int32_t CameraLines::GetInputLineState(int32_t* state) const {
    tvn::platform::DebugOutput(texts::kLineStateNotRead);
    *state = 0;
    return 0;
}

int32_t CameraLines::GetModuleName(char* name) const {
    WriteText(name, texts::kModuleName);
    return 1;
}

int32_t CameraLines::GetModuleID(int32_t* id) const {
    *id = 0;
    return 1;
}

int32_t CameraLines::GetInputLineInfo(int32_t index, char* name, uint32_t* line_mask) const {
    if (index == 1) {
        WriteText(name, texts::kSecondInputName);
        *line_mask = kSecondLine;
    } else {
        WriteText(name, texts::kFirstInputName);
        *line_mask = kFirstLine;
    }
    return 1;
}

int32_t CameraLines::GetInputSupportName(char16_t* name) const {
    WriteText(name, texts::kInputSupportName);
    return 1;
}

int32_t CameraLines::GetSourceName(char16_t* name) const {
    WriteText(name, texts::kSourceName);
    return 1;
}

int32_t CameraLines::GetLineInfo(int32_t index, uint32_t* line, char16_t* name) const {
    const bool second = index == 1;
    *line = second ? kSecondLine : kFirstLine;
    // The name may be null here, but the line pointer is written unconditionally.
    if (name != nullptr) WriteText(name, second ? texts::kSecondLineName : texts::kFirstLineName);
    return 1;
}

void CameraLines::GetStoredValuesA(int32_t* first, int32_t* second, int32_t* third) const {
    *first = stored_values_a_[1];
    *second = stored_values_a_[2];
    *third = stored_values_a_[0];
}

// The third value goes to the front: storing 10, 20, 30 leaves 30, 10, 20 in the array.
// GetStoredValuesA undoes this order, so the two must be changed together.
void CameraLines::SetStoredValuesA(int32_t first, int32_t second, int32_t third) {
    stored_values_a_[1] = first;
    stored_values_a_[2] = second;
    stored_values_a_[0] = third;
}

void CameraLines::GetStoredValuesB(int32_t* first, int32_t* second, int32_t* third) const {
    *first = stored_values_b_[1];
    *second = stored_values_b_[2];
    *third = stored_values_b_[0];
}

// Same layout as the first group, kept in an array of its own, so setting one group leaves the
// other as it was.
void CameraLines::SetStoredValuesB(int32_t first, int32_t second, int32_t third) {
    stored_values_b_[1] = first;
    stored_values_b_[2] = second;
    stored_values_b_[0] = third;
}

void CameraLines::GetLevelInfo(int32_t index, BSTR* name, int32_t* value) const {
    // Both outputs keep their earlier contents for another index, so a caller that may pass one
    // has to initialise them. Otherwise the caller receives a newly allocated string and, by COM
    // convention, frees it.
    if (index != 0 && index != 1) return;
    *name = tvn::com::AllocBstr(index == 0 ? texts::kLevelLowName : texts::kLevelHighName);
    *value = index;
}
