#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sdk/jai_factory.h"

namespace tvn::settings {

// One node of the camera's feature tree and the result of the last SDK call made through it.
// A value: each operation looks its node up into one of its own, so that a failed look-up never
// acts on the handle of an earlier one and no two threads share a handle or a result.
class FeatureNode {
public:
    // Looks the feature up on the camera by name; not found() when the camera refuses.
    static FeatureNode Find(J_CameraHandle camera, const char* name);
    // The child at `position` of the category `parent`.
    static FeatureNode ChildAt(J_CameraHandle camera, const char* parent, uint32_t position);
    // A category's child count; 0 when it cannot be read, never a bound of whatever was there.
    static uint32_t CountChildren(J_CameraHandle camera, const char* parent);

    // A node already in hand (an enumeration entry); found() when not null.
    explicit FeatureNode(J_NodeHandle node) : node_(node) {}

    bool found() const { return node_ != nullptr; }
    J_NodeHandle handle() const { return node_; }
    // The result of the last SDK call through this node (the look-up's for a fresh one).
    J_Status result() const { return result_; }

    bool IsReadWrite();
    // Read-write or write-only.
    bool IsWritable();
    std::optional<uint32_t> Type();
    std::optional<uint32_t> Visibility();
    // The node's display name read into a buffer of `capacity` bytes (at most 512), ended
    // within it also where the camera fills it to its end.
    std::optional<std::string> DisplayName(uint32_t capacity);
    // The node's own name.
    std::optional<std::string> Name();
    std::optional<int64_t> ReadInteger();
    std::optional<double> ReadDouble();
    // The value as text in a buffer of `capacity` bytes, ended within it.
    std::optional<std::string> ReadText(uint32_t capacity);
    J_Status WriteInteger(int64_t value);
    J_Status WriteDouble(double value);
    J_Status Execute();
    // Bounds that cannot be read are 0.
    int64_t IntegerMinimum();
    int64_t IntegerMaximum();
    double DoubleMinimum();
    double DoubleMaximum();

    // An enumeration's entries. The position of the current value among them, 0 when none
    // matches; a boolean that refuses the entry calls answers with its value, 1 or 0.
    int32_t CurrentChoice();
    // Writes the value of the entry at the position (or, on such a boolean, the position 0 or
    // 1 itself); the write's result.
    J_Status WriteChoice(int32_t position);
    // Calls `offer(name, position)` with the display name (read into `name_capacity` bytes)
    // and position of each entry that can be read, only the read-write ones when
    // `writable_only`. A template, so that each catalogue refill's hundreds of enumerations
    // call their offer directly rather than through a function object made for each.
    template <typename Offer>
    void ForEachChoice(bool writable_only, uint32_t name_capacity, const Offer& offer) {
        const uint32_t count = EntryCount();
        for (uint32_t position = 0; position < count; ++position) {
            FeatureNode entry = EntryAt(position);
            if (!entry.found()) continue;
            if (writable_only && !entry.IsReadWrite()) continue;
            // The entry index is the position among all entries, so offered indexes may have
            // gaps.
            if (const std::optional<std::string> name = entry.DisplayName(name_capacity)) {
                offer(*name, static_cast<int32_t>(position));
            }
        }
    }

private:
    FeatureNode(J_NodeHandle node, J_Status result) : node_(node), result_(result) {}
    uint32_t EntryCount();
    // The entry at `position` of this enumeration; the fetch is this node's last result.
    FeatureNode EntryAt(uint32_t position);

    J_NodeHandle node_ = nullptr;
    J_Status result_ = J_OK;
};

// The calls that every catalogue refill makes for each node and entry of the tree (thousands on
// a large camera) are defined here, so that they cost no call of their own around the SDK's.
inline bool FeatureNode::IsReadWrite() {
    uint32_t mode = 0;
    result_ = J_Node_GetAccessMode(node_, &mode);
    return result_ == J_OK && mode == J_ACCESS_READ_WRITE;
}

inline std::optional<uint32_t> FeatureNode::Type() {
    uint32_t type = 0;
    result_ = J_Node_GetType(node_, &type);
    return result_ == J_OK ? std::optional(type) : std::nullopt;
}

inline std::optional<uint32_t> FeatureNode::Visibility() {
    uint32_t visibility = 0;
    result_ = J_Node_GetVisibility(node_, &visibility);
    return result_ == J_OK ? std::optional(visibility) : std::nullopt;
}

inline uint32_t FeatureNode::EntryCount() {
    uint32_t count = 0;
    result_ = J_Node_GetNumOfEnumEntries(node_, &count);
    return result_ == J_OK ? count : 0;
}

inline FeatureNode FeatureNode::EntryAt(uint32_t position) {
    J_NodeHandle handle = nullptr;
    result_ = J_Node_GetEnumEntryByIndex(node_, position, &handle);
    return FeatureNode(result_ == J_OK ? handle : nullptr);
}

// Where the settings parts look their nodes up: the opened camera, or a test's stand-in.
class FeatureSource {
public:
    virtual FeatureNode FindNode(const char* name) const = 0;

protected:
    ~FeatureSource() = default;
};

}  // namespace tvn::settings
