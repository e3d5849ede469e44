#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "sdk/aravis/aravis_texts.h"
#include "sdk/common/handle_table.h"
#include "sdk/jai_factory.h"

namespace tvn::aravis {

class Camera;
class Stream;

// One camera as the last search listed it.
struct DeviceEntry {
    std::string id;  // the camera ID: Aravis's device ID
    std::string mac;
    std::string model;
    std::string serial;
    std::string vendor;
    std::string address;
    std::string protocol;
};

struct Factory {
    std::mutex mutex;
    std::vector<DeviceEntry> listed;
    std::atomic<int> open_cameras{0};
};

struct NodeRef {
    std::shared_ptr<Camera> camera;
    void* node = nullptr;  // the ArvGcNode, owned by the camera's GenICam tree
    // A stand-in of a standard name the camera lacks (Line0Status for a camera with only
    // LineSelector and LineStatus): read as `node` with the enumeration `selector` set to the
    // entry `selected` for the read, under the stand-in's own name.
    void* selector = nullptr;
    std::string selected;
    std::string name;
};

struct EventCondition {
    std::weak_ptr<Stream> stream;
    uint64_t registration = 0;
};

// The live objects behind every handle kind, and the lock of Aravis's process-wide device list.
struct Backend {
    static Backend& Instance();

    sdk::HandleTable<Factory> factories;
    sdk::HandleTable<Camera> cameras;
    sdk::HandleTable<NodeRef> nodes;
    sdk::HandleTable<Stream> streams;
    sdk::HandleTable<EventCondition> conditions;
    std::mutex device_list;
};

// Runs the body of one exported function, turning any exception into a status: nothing may be
// thrown across the C interface.
template <typename Body>
J_Status Guarded(const char* function, Body&& body) noexcept {
    try {
        return body(Backend::Instance());
    } catch (const std::exception& error) {
        try {
            platform::LogFormatted(texts::kInternalFailure, function, error.what());
        } catch (...) {
        }
        return J_ERR_ERROR;
    } catch (...) {
        return J_ERR_ERROR;
    }
}

}  // namespace tvn::aravis
