#pragma once

#include <cstdint>
#include <functional>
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
    // Calls `offer` with the display name (read into `name_capacity` bytes) and position of
    // each entry that can be read, only the read-write ones when `writable_only`.
    void ForEachChoice(bool writable_only, uint32_t name_capacity,
                       const std::function<void(const std::string&, int32_t)>& offer);

private:
    FeatureNode(J_NodeHandle node, J_Status result) : node_(node), result_(result) {}
    uint32_t EntryCount();

    J_NodeHandle node_ = nullptr;
    J_Status result_ = J_OK;
};

// Where the settings parts look their nodes up: the opened camera, or a test's stand-in.
class FeatureSource {
public:
    virtual FeatureNode FindNode(const char* name) const = 0;

protected:
    ~FeatureSource() = default;
};

}  // namespace tvn::settings
