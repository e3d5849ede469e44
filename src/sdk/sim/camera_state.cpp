/*
 * Holds one simulated camera: a vector of nodes addressed by index, whose values, ranges and
 * access modes change under one mutex. A typed write passes type, access and range checks in
 * SetInt or SetDouble, and a successful SetInt then runs ApplyGeometry, which recomputes the
 * coupled size and offset ranges. Numeric text writes are parsed first and then take the same
 * path. Streaming code takes a consistent snapshot through CurrentFrameFormat, while Execute flips
 * the atomic sending flag and wakes the attached stream. Indexes are used unchecked, so callers
 * must pass ones obtained from Find, EntryAt or the tree itself.
 */
#include "sdk/sim/camera_state.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/clock.h"

namespace tvn::sim {
namespace {

constexpr double kDefaultFrameRate = 30.0;

// An access code outside these two, including the unavailable ones, counts as unreadable;
// IsWritable treats its own pair the same way.
bool IsReadable(uint32_t access) {
    return access == J_ACCESS_READ_ONLY || access == J_ACCESS_READ_WRITE;
}
bool IsWritable(uint32_t access) {
    return access == J_ACCESS_WRITE_ONLY || access == J_ACCESS_READ_WRITE;
}

// The largest value of [minimum, limit] that lies on the increment grid; minimum when none.
int64_t AlignDown(int64_t limit, int64_t minimum, int64_t increment) {
    // Keeps the result from dropping below the minimum when the limit does, so a range built from
    // it is never inverted.
    if (limit <= minimum) return minimum;
    // Integer division drops the remainder, counted from the minimum and not from zero: limit
    // 1000, minimum 16, increment 16 gives 16 + 984 / 16 * 16 = 992. The increment must not be
    // zero.
    return minimum + (limit - minimum) / increment * increment;
}

std::string FormatDouble(double value) {
    char text[32] = {};
    // Seventeen significant digits let a double survive the trip through text and back unchanged.
    // The longest result, such as -1.7976931348623157e+308, has 24 characters and fits the buffer
    // with its terminator.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

uint32_t NodeTypeCode(NodeKind kind) {
    // The switch has no default label, so a compiler that checks enumerations can report a kind
    // added without a code here; a value outside the enumeration falls through to J_NODE_UNKNOWN.
    switch (kind) {
        case NodeKind::kCategory:
            return J_NODE_CATEGORY;
        case NodeKind::kInteger:
            return J_NODE_INTEGER;
        case NodeKind::kFloat:
            return J_NODE_FLOAT;
        case NodeKind::kEnumeration:
            return J_NODE_ENUMERATION;
        case NodeKind::kEnumEntry:
            return J_NODE_ENUM_ENTRY;
        case NodeKind::kBoolean:
            return J_NODE_BOOLEAN;
        case NodeKind::kCommand:
            return J_NODE_COMMAND;
        case NodeKind::kString:
            return J_NODE_STRING;
    }
    return J_NODE_UNKNOWN;
}

CameraState::CameraState(CameraIdentity identity, std::vector<Node> nodes, Sensor sensor,
                         uint32_t time_code_rate, bool boolean_entries)
    : identity_(std::move(identity)),
      nodes_(std::move(nodes)),
      sensor_(sensor),
      time_code_rate_(time_code_rate),
      boolean_entries_(boolean_entries) {
    // Entries stay out of the name index, so an entry that shares its name with a feature cannot
    // hide it; they are reached through their parent's children. With duplicate feature names the
    // first one wins, because emplace does not overwrite.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].kind != NodeKind::kEnumEntry) {
            by_name_.emplace(nodes_[i].name, static_cast<int>(i));
        }
    }
    // These lookups need the filled index and must come before ApplyGeometry, which works through
    // the cached positions. A camera without one of these nodes keeps -1, and the code that uses
    // the position handles that case.
    width_ = Find("Width");
    height_ = Find("Height");
    offset_x_ = Find("OffsetX");
    offset_y_ = Find("OffsetY");
    binning_h_ = Find("BinningHorizontal");
    binning_v_ = Find("BinningVertical");
    pixel_format_ = Find("PixelFormat");
    frame_rate_ = Find("AcquisitionFrameRateRaw");
    // One slot per node, each starting at zero.
    node_handles_.resize(nodes_.size());
    ApplyGeometry();
}

bool CameraState::IsImageLayout(int index) const {
    // An absent node is cached as -1, which no valid index equals, so it never matches here.
    return index == width_ || index == height_ || index == offset_x_ || index == offset_y_ ||
           index == pixel_format_;
}

bool CameraState::HasId(std::string_view id) const {
    // Needs no lock, since the identity is const after construction.
    return std::any_of(identity_.ids.begin(), identity_.ids.end(),
                       [&](const CameraIdentity::Id& entry) { return entry.id == id; });
}

bool CameraState::InfoText(uint32_t item, std::string& text) const {
    switch (item) {
        case J_CAMERA_INFO_MANUFACTURER:
            text = identity_.manufacturer;
            return true;
        case J_CAMERA_INFO_MODEL_NAME:
            text = identity_.model;
            return true;
        case J_CAMERA_INFO_USER_NAME:
            text = identity_.user_name;
            return true;
        case J_CAMERA_INFO_MAC_ADDRESS:
            text = identity_.mac_address;
            return true;
        case J_CAMERA_INFO_SERIAL_NUMBER:
            text = identity_.serial_number;
            return true;
        case J_CAMERA_INFO_IP_ADDRESS:
            text = identity_.ip_address;
            return true;
        case J_CAMERA_INFO_SUBNET_MASK:
            text = identity_.subnet_mask;
            return true;
        default:
            // The caller's text is left untouched for an unknown item.
            return false;
    }
}

int CameraState::Find(std::string_view name) const {
    const auto found = by_name_.find(std::string(name));
    return found == by_name_.end() ? -1 : found->second;
}

// Computes a boolean's current value from the clock instead of storing it, so no timer has to
// update the node. The caller holds the mutex, because SetPattern and SetInt change the pattern.
int64_t CameraState::PatternValue(const Node& node) const {
    if (node.pattern.empty()) return node.int_value;
    // Ticks per millisecond, at least 1 so that a counter slower than 1 kHz does not cause a
    // division by zero.
    const int64_t per_ms = std::max<int64_t>(1, platform::PerformanceFrequency() / 1000);
    const int64_t elapsed_ms = (platform::PerformanceCounter() - node.pattern_start) / per_ms;
    // A negative elapsed time counts as zero before the cast, which would otherwise turn it into a
    // huge step number.
    const auto step =
        static_cast<uint64_t>(std::max<int64_t>(0, elapsed_ms)) / node.pattern_step_ms;
    // The pattern repeats from its start: with "011" and 100 ms steps, 450 ms after the start is
    // step 4, and 4 % 3 = 1 picks the second character, so the value is 1.
    return node.pattern[step % node.pattern.size()] == '1' ? 1 : 0;
}

J_Status CameraState::GetAccess(int index, uint32_t& access) const {
    std::lock_guard lock(mutex_);
    access = nodes_[static_cast<size_t>(index)].access;
    return J_OK;
}

J_Status CameraState::GetInt(int index, int64_t& value, bool privileged) const {
    std::lock_guard lock(mutex_);
    const Node& node = nodes_[static_cast<size_t>(index)];
    // Must precede the type check, which refuses commands.
    if (privileged && node.kind == NodeKind::kCommand) {
        value = static_cast<int64_t>(node.executions);
        return J_OK;
    }
    if (node.kind != NodeKind::kInteger && node.kind != NodeKind::kBoolean &&
        node.kind != NodeKind::kEnumeration) {
        return J_ERR_WRONG_NODE_TYPE;
    }
    if (!privileged && !IsReadable(node.access)) return J_ERR_ACCESS_DENIED;
    // A boolean with a running pattern reports the pattern's present step; int_value is only its
    // value without one.
    value = node.kind == NodeKind::kBoolean ? PatternValue(node) : node.int_value;
    return J_OK;
}

J_Status CameraState::SetInt(int index, int64_t value, bool privileged) {
    std::lock_guard lock(mutex_);
    Node& node = nodes_[static_cast<size_t>(index)];
    // The type is checked before the access mode, so a call on the wrong kind of node reports that
    // even when the node is also locked. Nothing is changed until all the checks have passed.
    if (node.kind != NodeKind::kInteger && node.kind != NodeKind::kBoolean &&
        node.kind != NodeKind::kEnumeration) {
        return J_ERR_WRONG_NODE_TYPE;
    }
    if (!privileged && !IsWritable(node.access)) return J_ERR_ACCESS_DENIED;
    // As a GigE Vision camera locks its transport parameters: the image layout stays as it is
    // while the camera sends.
    if (!privileged && sending() && IsImageLayout(index)) return J_ERR_ACCESS_DENIED;
    switch (node.kind) {
        case NodeKind::kInteger:
            if (value < node.int_min || value > node.int_max ||
                !OnStep(value, node.int_min, node.int_inc)) {
                return J_ERR_OUT_OF_RANGE;
            }
            break;
        case NodeKind::kBoolean:
            if (value != 0 && value != 1) return J_ERR_OUT_OF_RANGE;
            // An explicit write ends a running pattern; otherwise PatternValue would go on hiding
            // the written value.
            node.pattern.clear();
            break;
        // Only enumerations get here, as the check above let three kinds through. The value must
        // belong to one of the entries, and an unprivileged caller also needs that entry to be
        // writable, which is what SetEntryAccess controls.
        default: {
            const auto entry = std::find_if(node.children.begin(), node.children.end(), [&](int e) {
                return nodes_[static_cast<size_t>(e)].int_value == value;
            });
            if (entry == node.children.end()) return J_ERR_OUT_OF_RANGE;
            if (!privileged && !IsWritable(nodes_[static_cast<size_t>(*entry)].access)) {
                return J_ERR_ACCESS_DENIED;
            }
            break;
        }
    }
    node.int_value = value;
    // Runs after the store because a new width, offset or binning moves the limits of its
    // partners. For nodes without couplings it recomputes the same ranges.
    ApplyGeometry();
    return J_OK;
}

J_Status CameraState::GetDouble(int index, double& value, bool privileged) const {
    std::lock_guard lock(mutex_);
    const Node& node = nodes_[static_cast<size_t>(index)];
    if (node.kind != NodeKind::kFloat) return J_ERR_WRONG_NODE_TYPE;
    if (!privileged && !IsReadable(node.access)) return J_ERR_ACCESS_DENIED;
    value = node.double_value;
    return J_OK;
}

J_Status CameraState::SetDouble(int index, double value, bool privileged) {
    std::lock_guard lock(mutex_);
    Node& node = nodes_[static_cast<size_t>(index)];
    if (node.kind != NodeKind::kFloat) return J_ERR_WRONG_NODE_TYPE;
    if (!privileged && !IsWritable(node.access)) return J_ERR_ACCESS_DENIED;
    // The negated form also refuses NaN.
    if (!(value >= node.double_min && value <= node.double_max)) return J_ERR_OUT_OF_RANGE;
    node.double_value = value;
    return J_OK;
}

J_Status CameraState::GetText(int index, std::string& text, bool privileged) const {
    std::lock_guard lock(mutex_);
    const Node& node = nodes_[static_cast<size_t>(index)];
    // Settles the type before the access check, so a category, command or entry is reported as the
    // wrong type whatever its access mode. The second switch can then treat its default as the
    // enumeration.
    switch (node.kind) {
        case NodeKind::kInteger:
        case NodeKind::kFloat:
        case NodeKind::kEnumeration:
        case NodeKind::kBoolean:
        case NodeKind::kString:
            break;
        default:
            return J_ERR_WRONG_NODE_TYPE;
    }
    if (!privileged && !IsReadable(node.access)) return J_ERR_ACCESS_DENIED;
    switch (node.kind) {
        case NodeKind::kInteger:
            text = std::to_string(node.int_value);
            break;
        case NodeKind::kFloat:
            text = FormatDouble(node.double_value);
            break;
        case NodeKind::kBoolean:
            text = PatternValue(node) != 0 ? "1" : "0";
            break;
        case NodeKind::kString:
            text = node.text;
            break;
        default: {
            // The text stays empty if no entry carries the current value.
            text.clear();
            for (const int entry : node.children) {
                if (nodes_[static_cast<size_t>(entry)].int_value == node.int_value) {
                    text = nodes_[static_cast<size_t>(entry)].name;
                    break;
                }
            }
            break;
        }
    }
    return J_OK;
}

// Works in two stages: text is turned into a number under the lock, then SetInt or SetDouble
// applies it with their own checks. The lock has to be released in between, since they take the
// same non-recursive mutex. As parsing comes first, malformed text for a read-only integer gives
// J_ERR_INVALID_PARAMETER and not J_ERR_ACCESS_DENIED.
J_Status CameraState::SetText(int index, std::string_view text, bool privileged) {
    int64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        Node& node = nodes_[static_cast<size_t>(index)];
        switch (node.kind) {
            case NodeKind::kString:
                // Strings are finished here and never reach SetInt, so this branch makes its own
                // access and length checks.
                if (!privileged && !IsWritable(node.access)) return J_ERR_ACCESS_DENIED;
                if (text.size() > node.max_length) return J_ERR_OUT_OF_RANGE;
                node.text = std::string(text);
                return J_OK;
            case NodeKind::kInteger: {
                const auto [end, error] =
                    std::from_chars(text.data(), text.data() + text.size(), number);
                // The whole text must be a decimal number: "12px" stops early, " 12" and "+12" are
                // refused by from_chars, and a number too large for 64 bits sets the error.
                if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
                    return J_ERR_INVALID_PARAMETER;
                }
                break;
            }
            case NodeKind::kBoolean:
                if (text == "0" || text == "false" || text == "False") {
                    number = 0;
                } else if (text == "1" || text == "true" || text == "True") {
                    number = 1;
                } else {
                    return J_ERR_INVALID_PARAMETER;
                }
                break;
            case NodeKind::kEnumeration: {
                const auto entry = std::find_if(
                    node.children.begin(), node.children.end(),
                    [&](int e) { return nodes_[static_cast<size_t>(e)].name == text; });
                if (entry == node.children.end()) return J_ERR_OUT_OF_RANGE;
                // Passes on the entry's value, so SetInt still checks that the entry is writable.
                number = nodes_[static_cast<size_t>(*entry)].int_value;
                break;
            }
            case NodeKind::kFloat:
                break;
            default:
                return J_ERR_WRONG_NODE_TYPE;
        }
    }
    // Reading the kind without the lock is allowed because it is fixed at construction.
    if (Shape(index).kind == NodeKind::kFloat) {
        // strtod needs a terminated string, which a string_view does not promise. Comparing the
        // end pointer with the full length refuses trailing characters and embedded zeros;
        // SetDouble then refuses NaN and values outside the range.
        const std::string copy(text);
        char* end = nullptr;
        const double value = std::strtod(copy.c_str(), &end);
        if (copy.empty() || end != copy.c_str() + copy.size()) return J_ERR_INVALID_PARAMETER;
        return SetDouble(index, value, privileged);
    }
    return SetInt(index, number, privileged);
}

J_Status CameraState::GetIntBound(int index, bool maximum, int64_t& value) const {
    std::lock_guard lock(mutex_);
    const Node& node = nodes_[static_cast<size_t>(index)];
    if (node.kind != NodeKind::kInteger) return J_ERR_WRONG_NODE_TYPE;
    // Compares by the order of the access codes and not with IsReadable, so the bounds do not
    // follow the rule that GetInt applies to the value. For coupled nodes the bound is the one
    // ApplyGeometry last computed.
    if (node.access <= J_ACCESS_NOT_AVAILABLE) return J_ERR_ACCESS_DENIED;
    value = maximum ? node.int_max : node.int_min;
    return J_OK;
}

J_Status CameraState::GetDoubleBound(int index, bool maximum, double& value) const {
    std::lock_guard lock(mutex_);
    const Node& node = nodes_[static_cast<size_t>(index)];
    if (node.kind != NodeKind::kFloat) return J_ERR_WRONG_NODE_TYPE;
    if (node.access <= J_ACCESS_NOT_AVAILABLE) return J_ERR_ACCESS_DENIED;
    value = maximum ? node.double_max : node.double_min;
    return J_OK;
}

bool CameraState::HasEntries(const Node& node) const {
    return node.kind == NodeKind::kEnumeration ||
           (node.kind == NodeKind::kBoolean && boolean_entries_);
}

J_Status CameraState::EntryCount(int index, uint32_t& count) const {
    // Takes no lock, as kind and children belong to the fixed shape; EntryAt relies on the same.
    const Node& node = Shape(index);
    if (!HasEntries(node)) return J_ERR_WRONG_NODE_TYPE;
    count = static_cast<uint32_t>(node.children.size());
    return J_OK;
}

J_Status CameraState::EntryAt(int index, uint32_t position, int& entry) const {
    const Node& node = Shape(index);
    if (!HasEntries(node)) return J_ERR_WRONG_NODE_TYPE;
    if (position >= node.children.size()) return J_ERR_INVALID_PARAMETER;
    // Hands out a node index, not a value; EntryValue turns it into the value that SetInt accepts.
    entry = node.children[position];
    return J_OK;
}

J_Status CameraState::EntryValue(int entry, int64_t& value) const {
    // An entry's value is part of the tree's shape: it never changes.
    const Node& node = Shape(entry);
    if (node.kind != NodeKind::kEnumEntry) return J_ERR_WRONG_NODE_TYPE;
    value = node.int_value;
    return J_OK;
}

J_Status CameraState::Execute(int index, bool privileged) {
    // Declared outside the locked block so that the stream stays alive, and is woken, after the
    // mutex is released. Waking it under the lock could deadlock a stream that reads the camera in
    // response.
    std::shared_ptr<StreamWaker> stream;
    {
        std::lock_guard lock(mutex_);
        Node& node = nodes_[static_cast<size_t>(index)];
        if (node.kind != NodeKind::kCommand) return J_ERR_WRONG_NODE_TYPE;
        if (!privileged && !IsWritable(node.access)) return J_ERR_ACCESS_DENIED;
        // Every accepted command is counted, and a privileged GetInt reads the count; only the two
        // acquisition commands do anything more.
        ++node.executions;
        if (node.name == "AcquisitionStart" || node.name == "AcquisitionStop") {
            // The flag is set before the wake-up, so a stream that looks at once already sees the
            // new state. Setting it under the mutex also keeps it from changing in the middle of a
            // SetInt.
            sending_.store(node.name == "AcquisitionStart", std::memory_order_release);
            stream = stream_.lock();
        }
    }
    if (stream) stream->Wake();
    return J_OK;
}

J_Status CameraState::SetAccess(int index, uint32_t access) {
    // Relies on J_ACCESS_READ_WRITE being the highest access code.
    if (access > J_ACCESS_READ_WRITE) return J_ERR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    nodes_[static_cast<size_t>(index)].access = access;
    return J_OK;
}

J_Status CameraState::SetEntryAccess(int index, std::string_view entry, uint32_t access) {
    if (access > J_ACCESS_READ_WRITE) return J_ERR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    const Node& node = nodes_[static_cast<size_t>(index)];
    // Accepts booleans even when the camera was built without boolean entries, a case in which
    // EntryCount and EntryAt refuse them.
    if (node.kind != NodeKind::kEnumeration && node.kind != NodeKind::kBoolean) {
        return J_ERR_WRONG_NODE_TYPE;
    }
    for (const int child : node.children) {
        if (nodes_[static_cast<size_t>(child)].name == entry) {
            nodes_[static_cast<size_t>(child)].access = access;
            return J_OK;
        }
    }
    return J_ERR_NODE_NOT_FOUND;
}

J_Status CameraState::SetPattern(int index, std::string_view pattern, uint32_t step_ms) {
    std::lock_guard lock(mutex_);
    Node& node = nodes_[static_cast<size_t>(index)];
    if (node.kind != NodeKind::kBoolean) return J_ERR_WRONG_NODE_TYPE;
    // PatternValue divides by the step, so zero is accepted only with an empty pattern, where it
    // returns before dividing. An empty pattern stops a running one and brings back the stored
    // int_value.
    if (pattern.find_first_not_of("01") != std::string_view::npos ||
        (!pattern.empty() && step_ms == 0)) {
        return J_ERR_INVALID_PARAMETER;
    }
    node.pattern = std::string(pattern);
    node.pattern_step_ms = step_ms;
    // Restarts the pattern at its first character, even when the same one is set again.
    node.pattern_start = platform::PerformanceCounter();
    return J_OK;
}

void CameraState::SetTimeCodeRate(uint32_t rate) {
    std::lock_guard lock(mutex_);
    // Takes effect with the next CurrentFrameFormat call, as does the frame loss setting.
    time_code_rate_ = rate;
}

void CameraState::SetFrameLoss(uint32_t every) {
    std::lock_guard lock(mutex_);
    lose_every_ = every;
}

// Brings the size and offset nodes in line with sensor and binning. The caller holds the mutex,
// except in the constructor, where no other thread can know the object yet. Values are only ever
// lowered: raising the binning shrinks the image, and lowering it again widens the range but does
// not restore the old size.
void CameraState::ApplyGeometry() {
    // One missing sensor dimension is enough to leave both axes with the ranges they were given.
    if (sensor_.width == 0 || sensor_.height == 0) return;
    const auto fit = [this](int size, int offset, int binning, uint32_t sensor) {
        if (size < 0) return;
        Node& extent = nodes_[static_cast<size_t>(size)];
        // Absent binning, or a value below 1, counts as 1, which also keeps the division below
        // valid.
        const int64_t bin =
            binning < 0 ? 1 : std::max<int64_t>(1, nodes_[static_cast<size_t>(binning)].int_value);
        // The extent available after binning, on the size node's grid: a sensor width of 1920 with
        // binning 2 leaves 960.
        const int64_t full =
            AlignDown(static_cast<int64_t>(sensor) / bin, extent.int_min, extent.int_inc);
        extent.int_max = full;
        extent.int_value = std::min(extent.int_value, full);
        if (offset < 0) return;
        Node& start = nodes_[static_cast<size_t>(offset)];
        // The size takes precedence over the offset. With 1920 available, a width of 1600 and an
        // offset range from 0 in steps of 8, the offset's maximum is 320, and an offset of 400 is
        // pulled down to 320.
        start.int_max = AlignDown(full - extent.int_value, start.int_min, start.int_inc);
        start.int_value = std::min(start.int_value, start.int_max);
        if (sensor_.size_follows_offset) {
            // Must come after the offset has been clamped. In the same example the width's maximum
            // becomes 1920 - 320 = 1600, so a client has to lower the offset before it can widen
            // the image.
            extent.int_max = AlignDown(full - start.int_value, extent.int_min, extent.int_inc);
        }
    };
    fit(width_, offset_x_, binning_h_, sensor_.width);
    fit(height_, offset_y_, binning_v_, sensor_.height);
}

// Expects the caller to hold the mutex, which lets CurrentFrameFormat use it inside its own locked
// section.
uint32_t CameraState::PayloadLocked() const {
    const auto value_of = [this](int index) {
        return index < 0 ? 0 : std::max<int64_t>(0, nodes_[static_cast<size_t>(index)].int_value);
    };
    const uint32_t format = static_cast<uint32_t>(value_of(pixel_format_));
    // Multiplies before dividing, since a pixel need not fill whole bytes: 1920 x 1080 at 12 bits
    // is 3110400 bytes. Without a Width or Height node the result is 0; without a PixelFormat node
    // BitsPerPixel falls back to 8.
    const int64_t bytes = value_of(width_) * value_of(height_) * BitsPerPixel(format) / 8;
    // Clamps in 64 bits first, because the cast alone would wrap a large size round to a small
    // one.
    return static_cast<uint32_t>(std::min<int64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

uint32_t CameraState::PayloadSize() const {
    std::lock_guard lock(mutex_);
    return PayloadLocked();
}

FrameFormat CameraState::CurrentFrameFormat() const {
    // One lock covers all the fields, so the payload matches the dimensions beside it even while
    // another thread changes the size.
    std::lock_guard lock(mutex_);
    const auto value_of = [this](int index) {
        return index < 0 ? 0u : static_cast<uint32_t>(nodes_[static_cast<size_t>(index)].int_value);
    };
    FrameFormat format;
    format.width = value_of(width_);
    format.height = value_of(height_);
    format.offset_x = value_of(offset_x_);
    format.offset_y = value_of(offset_y_);
    format.pixel_format = value_of(pixel_format_);
    format.payload = PayloadLocked();
    format.time_code_rate = time_code_rate_;
    format.lose_every = lose_every_;
    if (frame_rate_ >= 0) {
        const Node& rate = nodes_[static_cast<size_t>(frame_rate_)];
        // The rate node may be a float, an integer or an enumeration; for the last, the rate comes
        // from the selected entry's frame_rate and not from its value.
        if (rate.kind == NodeKind::kFloat) {
            format.frame_rate = rate.double_value;
        } else if (rate.kind == NodeKind::kInteger) {
            format.frame_rate = static_cast<double>(rate.int_value);
        } else {
            for (const int entry : rate.children) {
                if (nodes_[static_cast<size_t>(entry)].int_value == rate.int_value) {
                    format.frame_rate = nodes_[static_cast<size_t>(entry)].frame_rate;
                }
            }
        }
    }
    // The negated comparison catches NaN as well as zero and negative rates.
    if (!(format.frame_rate > 0.0)) format.frame_rate = kDefaultFrameRate;
    return format;
}

bool CameraState::AttachStream(const std::shared_ptr<StreamWaker>& stream) {
    std::lock_guard lock(mutex_);
    // Only a weak pointer is held, so a stream destroyed without detaching frees the place by
    // itself.
    if (!stream_.expired()) return false;
    stream_ = stream;
    return true;
}

void CameraState::DetachStream(const StreamWaker* stream) {
    std::lock_guard lock(mutex_);
    // Compares first so that a late detach from an earlier stream does not remove its successor.
    if (stream_.lock().get() == stream) stream_.reset();
}

bool CameraState::HasStream() const {
    std::lock_guard lock(mutex_);
    return !stream_.expired();
}

}  // namespace tvn::sim
