#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/common/handle_table.h"
#include "sdk/jai_factory.h"
#include "sdk/sim/call_gate.h"
#include "sdk/sim/delivery.h"
#include "sdk/sim/world.h"

namespace tvn::sim {

using sdk::HandleOf;
using sdk::HandleTable;
using sdk::IdOf;
using sdk::NextHandleId;

class CameraState;
class Stream;

struct Factory {
    std::mutex mutex;
    std::vector<std::string> listed;  // camera IDs found by the last search
    std::atomic<int> open_cameras{0};
};

struct OpenCamera {
    std::shared_ptr<CameraState> state;
    std::shared_ptr<Factory> factory;
    std::string id;
};

struct NodeRef {
    std::weak_ptr<CameraState> camera;
    int index = 0;
};

struct EventCondition {
    std::weak_ptr<Stream> stream;
    uint64_t registration = 0;
};

// The one simulation of the process, like a real SDK's driver: the world of cameras, every live
// handle, the delivery settings, the call counts and the injected failures.
class Simulation {
    // Declared first, destroyed last: streams read the delivery settings until they end.
    Delivery delivery_;
    CallGate calls_;

public:
    static Simulation& Instance();

    // The current world; built on first use from TVN_SIM_CAMERAS (the built-in one when unset).
    std::shared_ptr<const World> world();
    // Rebuilds the world when TVN_SIM_CAMERAS changed since it was last read.
    void ReloadIfEnvironmentChanged();
    // Replace the world. A fault is reported once in the debug output and leaves no camera.
    J_Status LoadJson(const std::string& text, const std::string& source);
    J_Status LoadFile(const std::string& path);
    void Reset();

    // A node handle of an open camera; the same node always gets the same handle.
    J_NodeHandle NodeHandle(const std::shared_ptr<CameraState>& camera, int index);
    // The camera and node of a handle; no camera when the handle is unknown or its camera is
    // not open.
    struct ResolvedNode {
        std::shared_ptr<CameraState> camera;
        int index = 0;
    };
    ResolvedNode ResolveNode(J_NodeHandle handle) const;

    // Lets every stream look at the delivery settings again.
    void WakeStreams() const;

    CallGate& calls() { return calls_; }
    Delivery& delivery() { return delivery_; }

    HandleTable<Factory> factories;
    HandleTable<OpenCamera> cameras;
    HandleTable<Stream> streams;
    HandleTable<EventCondition> conditions;

private:
    Simulation() = default;
    void EnsureWorldLocked();
    std::shared_ptr<const World> WorldFromEnvironment(const std::optional<std::string>& file);
    void Replace(std::shared_ptr<const World> world);
    J_Status Report(const std::string& source, const std::string& fault);

    std::mutex world_mutex_;
    bool initialized_ = false;
    std::optional<std::string> environment_;  // TVN_SIM_CAMERAS as last read
    std::shared_ptr<const World> world_;

    mutable std::mutex node_mutex_;  // guards the cameras' node handle slots
    HandleTable<NodeRef> nodes_;
};

}  // namespace tvn::sim
