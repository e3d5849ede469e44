#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sdk/jai_factory.h"
#include "sdk/sim/frame_writer.h"
#include "sdk/sim/node.h"

namespace tvn::sim {

// The stream attached to a camera, as the camera sees it: told to look again when the camera
// starts or stops sending. The stream, which reads the camera, implements it, so that the
// camera knows no more of the stream than this.
class StreamWaker {
public:
    virtual void Wake() = 0;

protected:
    ~StreamWaker() = default;
};

struct CameraIdentity {
    struct Id {
        std::string id;
        std::string interface_name;
    };
    std::string manufacturer;
    std::string model;
    std::string serial_number;
    std::string mac_address;
    std::string ip_address;
    std::string subnet_mask;
    std::string user_name;
    std::vector<Id> ids;
};

// One physical camera: its identity and its feature tree with the current values. Every camera
// handle opened on it (through any of its IDs) shares this state. The tree's shape (kinds,
// names, parents, children, visibility) is fixed at construction and read without a lock; the
// values, ranges and access modes change under the camera's lock.
class CameraState {
public:
    struct Sensor {
        uint32_t width = 0;  // 0: the image size nodes keep the ranges they were given
        uint32_t height = 0;
        // The maximum of Width (Height) is what the sensor leaves beside OffsetX (OffsetY), as
        // on many cameras; otherwise it is the whole sensor. Either way the offset's maximum
        // leaves room for the size.
        bool size_follows_offset = false;
    };

    // nodes[0] is "Root". Applies the size couplings once. Without boolean_entries the
    // booleans refuse the enumeration entry calls, as some cameras' booleans do.
    CameraState(CameraIdentity identity, std::vector<Node> nodes, Sensor sensor,
                uint32_t time_code_rate, bool boolean_entries = true);
    CameraState(const CameraState&) = delete;
    CameraState& operator=(const CameraState&) = delete;

    const CameraIdentity& identity() const { return identity_; }
    bool HasId(std::string_view id) const;
    // A camera information item (J_CAMERA_INFO_*) as text; false for an unknown item.
    bool InfoText(uint32_t item, std::string& text) const;

    // Structure.
    int Find(std::string_view name) const;  // a feature or category by name; -1 when unknown
    const Node& Shape(int index) const { return nodes_[static_cast<size_t>(index)]; }

    // The J_Node_* operations on node `index`. `privileged` calls ignore the access mode (the
    // camera changing its own values, or the control interface); a privileged GetInt of a
    // command reads how often it was executed.
    J_Status GetAccess(int index, uint32_t& access) const;
    J_Status GetInt(int index, int64_t& value, bool privileged = false) const;
    J_Status SetInt(int index, int64_t value, bool privileged);
    J_Status GetDouble(int index, double& value, bool privileged = false) const;
    J_Status SetDouble(int index, double value, bool privileged);
    J_Status GetText(int index, std::string& text, bool privileged = false) const;
    J_Status SetText(int index, std::string_view text, bool privileged);
    J_Status GetIntBound(int index, bool maximum, int64_t& value) const;
    J_Status GetDoubleBound(int index, bool maximum, double& value) const;
    J_Status EntryCount(int index, uint32_t& count) const;
    J_Status EntryAt(int index, uint32_t position, int& entry) const;
    J_Status EntryValue(int entry, int64_t& value) const;
    J_Status Execute(int index, bool privileged);

    // Control interface.
    J_Status SetAccess(int index, uint32_t access);
    J_Status SetEntryAccess(int index, std::string_view entry, uint32_t access);
    J_Status SetPattern(int index, std::string_view pattern, uint32_t step_ms);
    void SetTimeCodeRate(uint32_t rate);
    // Every `every`-th frame the camera sends is lost on the way (0: none), as on a network
    // that drops packets.
    void SetFrameLoss(uint32_t every);

    // Streaming.
    FrameFormat CurrentFrameFormat() const;
    uint32_t PayloadSize() const;
    // The camera sends frames between AcquisitionStart and AcquisitionStop.
    bool sending() const { return sending_.load(std::memory_order_acquire); }
    // One stream per camera: false when one is attached already.
    bool AttachStream(const std::shared_ptr<StreamWaker>& stream);
    void DetachStream(const StreamWaker* stream);
    bool HasStream() const;

    // Open camera handles on this camera.
    std::atomic<int> open_count{0};

    // Node handles, assigned on first use by the simulation under its own lock.
    std::vector<uintptr_t>& node_handle_slots() { return node_handles_; }

private:
    void ApplyGeometry();
    // Width, Height, the offsets and PixelFormat: refused while the camera sends.
    bool IsImageLayout(int index) const;
    // An enumeration, or a boolean that answers the entry calls.
    bool HasEntries(const Node& node) const;
    int64_t PatternValue(const Node& node) const;
    uint32_t PayloadLocked() const;

    const CameraIdentity identity_;
    std::vector<Node> nodes_;
    std::unordered_map<std::string, int> by_name_;
    const Sensor sensor_;
    uint32_t time_code_rate_;
    uint32_t lose_every_ = 0;
    const bool boolean_entries_;

    // Nodes with couplings, -1 when absent.
    int width_ = -1;
    int height_ = -1;
    int offset_x_ = -1;
    int offset_y_ = -1;
    int binning_h_ = -1;
    int binning_v_ = -1;
    int pixel_format_ = -1;
    int frame_rate_ = -1;

    mutable std::mutex mutex_;
    std::atomic<bool> sending_{false};
    std::weak_ptr<StreamWaker> stream_;
    std::vector<uintptr_t> node_handles_;
};

}  // namespace tvn::sim
