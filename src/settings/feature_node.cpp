#include "settings/feature_node.h"

#include <algorithm>
#include <array>

namespace tvn::settings {

namespace {

constexpr uint32_t kTextBufferSize = 512;
constexpr uint32_t kNodeNameSize = 256;

// Reads a text through `read` into a buffer of `capacity` bytes (at most BufferSize) and ends it
// within that buffer; a capacity of 0 is refused without a call. The buffer is cleared before every
// read, so each caller sizes it for the longest text it asks for: clearing is much of the cost of
// reading a short name, and every catalogue refill reads the name of every node.
template <uint32_t BufferSize, typename Read>
std::optional<std::string> ReadBoundedText(J_Status& result, uint32_t capacity, Read read) {
    const uint32_t bounded = std::min<uint32_t>(capacity, BufferSize);
    if (bounded == 0) {  // no room even for the end of a text
        result = J_ERR_INVALID_PARAMETER;
        return std::nullopt;
    }
    std::array<char, BufferSize> buffer{};
    uint32_t size = bounded;
    result = read(buffer.data(), &size);
    if (result != J_OK) return std::nullopt;
    buffer[bounded - 1] = '\0';
    return std::string(buffer.data());
}

// A boolean that refuses the enumeration entry calls, as some cameras' booleans do: its value,
// 1 or 0, then stands for its choice.
bool IsEntrylessBoolean(J_NodeHandle node) {
    uint32_t type = 0;
    uint32_t count = 0;
    return J_Node_GetType(node, &type) == J_OK && type == J_NODE_BOOLEAN &&
           J_Node_GetNumOfEnumEntries(node, &count) != J_OK;
}

}  // namespace

FeatureNode FeatureNode::Find(J_CameraHandle camera, const char* name) {
    J_NodeHandle node = nullptr;
    const J_Status result = J_Camera_GetNodeByName(camera, name, &node);
    return {result == J_OK ? node : nullptr, result};
}

FeatureNode FeatureNode::ChildAt(J_CameraHandle camera, const char* parent, uint32_t position) {
    J_NodeHandle node = nullptr;
    const J_Status result = J_Camera_GetSubFeatureByIndex(camera, parent, position, &node);
    return {result == J_OK ? node : nullptr, result};
}

uint32_t FeatureNode::CountChildren(J_CameraHandle camera, const char* parent) {
    uint32_t count = 0;
    return J_Camera_GetNumOfSubFeatures(camera, parent, &count) == J_OK ? count : 0;
}

bool FeatureNode::IsWritable() {
    uint32_t mode = 0;
    result_ = J_Node_GetAccessMode(node_, &mode);
    return result_ == J_OK && (mode == J_ACCESS_READ_WRITE || mode == J_ACCESS_WRITE_ONLY);
}

std::optional<std::string> FeatureNode::DisplayName(uint32_t capacity) {
    return ReadBoundedText<kTextBufferSize>(result_, capacity,
                                            [this](char* buffer, uint32_t* size) {
                                                return J_Node_GetDisplayName(node_, buffer, size);
                                            });
}

std::optional<std::string> FeatureNode::Name() {
    return ReadBoundedText<kNodeNameSize>(
        result_, kNodeNameSize,
        [this](char* buffer, uint32_t* size) { return J_Node_GetName(node_, buffer, size, 0); });
}

std::optional<int64_t> FeatureNode::ReadInteger() {
    int64_t value = 0;
    result_ = J_Node_GetValueInt64(node_, 0, &value);
    return result_ == J_OK ? std::optional(value) : std::nullopt;
}

std::optional<double> FeatureNode::ReadDouble() {
    double value = 0.0;
    result_ = J_Node_GetValueDouble(node_, 0, &value);
    return result_ == J_OK ? std::optional(value) : std::nullopt;
}

std::optional<std::string> FeatureNode::ReadText(uint32_t capacity) {
    return ReadBoundedText<kTextBufferSize>(
        result_, capacity, [this](char* buffer, uint32_t* size) {
            return J_Node_GetValueString(node_, 0, buffer, size);
        });
}

J_Status FeatureNode::WriteInteger(int64_t value) {
    return result_ = J_Node_SetValueInt64(node_, 0, value);
}

J_Status FeatureNode::WriteDouble(double value) {
    return result_ = J_Node_SetValueDouble(node_, 0, value);
}

J_Status FeatureNode::Execute() {
    return result_ = J_Node_ExecuteCommand(node_);
}

int64_t FeatureNode::IntegerMinimum() {
    int64_t minimum = 0;
    return J_Node_GetMinInt64(node_, &minimum) == J_OK ? minimum : 0;
}

int64_t FeatureNode::IntegerMaximum() {
    int64_t maximum = 0;
    return J_Node_GetMaxInt64(node_, &maximum) == J_OK ? maximum : 0;
}

double FeatureNode::DoubleMinimum() {
    double minimum = 0.0;
    return J_Node_GetMinDouble(node_, &minimum) == J_OK ? minimum : 0.0;
}

double FeatureNode::DoubleMaximum() {
    double maximum = 0.0;
    return J_Node_GetMaxDouble(node_, &maximum) == J_OK ? maximum : 0.0;
}

int32_t FeatureNode::CurrentChoice() {
    int64_t current = 0;
    result_ = J_Node_GetValueInt64(node_, 0, &current);
    uint32_t count = 0;
    result_ = J_Node_GetNumOfEnumEntries(node_, &count);
    if (result_ != J_OK) {
        if (IsEntrylessBoolean(node_)) return current != 0 ? 1 : 0;
        count = 0;
    }
    for (uint32_t position = 0; position < count; ++position) {
        J_NodeHandle entry = nullptr;
        int64_t value = 0;
        // An entry that cannot be fetched matches nothing, even a current value of 0.
        if (J_Node_GetEnumEntryByIndex(node_, position, &entry) == J_OK &&
            J_Node_GetEnumEntryValue(entry, &value) == J_OK && value == current) {
            return static_cast<int32_t>(position);
        }
    }
    return 0;
}

J_Status FeatureNode::WriteChoice(int32_t position) {
    if (position < 0) return result_ = J_ERR_INVALID_PARAMETER;
    J_NodeHandle entry = nullptr;
    int64_t value = 0;
    result_ = J_Node_GetEnumEntryByIndex(node_, static_cast<uint32_t>(position), &entry);
    if (result_ == J_OK) result_ = J_Node_GetEnumEntryValue(entry, &value);
    if (result_ != J_OK) {
        if (position > 1 || !IsEntrylessBoolean(node_)) return result_;
        value = position;
    }
    return WriteInteger(value);
}

}  // namespace tvn::settings
