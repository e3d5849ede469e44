#pragma once

#include <arv.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdk/aravis/backend.h"
#include "sdk/aravis/glib_ptr.h"

namespace tvn::aravis {

// One open camera: the Aravis device with its GenICam tree. Aravis's node tree is not safe for
// calls from several threads at once, so every node call holds the camera's lock.
class Camera {
public:
    // Opens the device; nullptr (with the reason in the debug output) when it cannot be
    // opened or its GenICam description cannot be read.
    static std::shared_ptr<Camera> Open(const std::string& camera_id,
                                        std::shared_ptr<Factory> factory, J_Status& status);
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    std::mutex& mutex() const { return mutex_; }
    ArvDevice* device() const { return device_.get(); }
    ArvGc* genicam() const { return genicam_; }
    const std::string& id() const { return id_; }

    // The handle of a node of the tree; the same node always gets the same handle. The caller
    // holds the camera's lock.
    uintptr_t HandleFor(const std::shared_ptr<Camera>& self, ArvGcNode* node);
    // The handle of the feature `name`, or of the stand-in for a standard name the camera
    // lacks (docs/aravis-backend.md); 0 when there is neither. The caller holds the lock.
    uintptr_t FindFeature(const std::shared_ptr<Camera>& self, const std::string& name);
    // The feature nodes of a category by position, the names that name no node left out.
    // Empty for a node that is not a category. The caller holds the lock.
    std::vector<ArvGcNode*> Children(ArvGcNode* category) const;

    // Whether the camera is known to be gone: control lost (Aravis's heartbeat) or a request
    // it did not answer. A camera that is gone is not asked again, so that a stop and a close
    // do not wait out a register time-out for each request; its device is released in the
    // background.
    bool gone() const { return gone_.load(); }
    void MarkGone(const std::string& why);
    // The status of an Aravis request to the camera that failed with `error`: a time-out marks
    // the camera gone.
    J_Status Failed(const std::string& what, const GErrorSlot& error);
    // J_ERR_ERROR, with the reason in the debug output, for `what` asked of a camera that is
    // gone; J_OK otherwise.
    J_Status RefuseIfGone(const std::string& what) const;

    // One data stream at a time.
    bool AttachStream();
    void DetachStream();
    bool HasStream() const;

    // Made only by Open.
    class Key {
        friend class Camera;
        Key() = default;
    };
    Camera(Key, std::string id, std::shared_ptr<Factory> factory, GObjectPtr<ArvDevice> device);

private:
    static void OnControlLost(ArvGvDevice* device, gpointer camera);
    // A stand-in for Line0Status or Line1Status over LineSelector and LineStatus; 0 when the
    // camera has neither form.
    uintptr_t LineStatusStandIn(const std::shared_ptr<Camera>& self, const std::string& name);
    ArvGcNode* Feature(const char* name) const;
    // The entries of the line selector that are input lines: those whose LineMode reads Input,
    // or every entry of a camera without LineMode (or that is gone).
    std::vector<std::string> InputLines(ArvGcNode* selector);

    std::string id_;
    std::shared_ptr<Factory> factory_;
    GObjectPtr<ArvDevice> device_;
    ArvGc* genicam_ = nullptr;  // owned by the device
    gulong control_lost_handler_ = 0;
    std::atomic<bool> gone_{false};
    mutable std::mutex mutex_;
    std::unordered_map<ArvGcNode*, uintptr_t> handles_;
    std::unordered_map<std::string, uintptr_t> stand_ins_;  // by the standard name
    bool has_stream_ = false;
};

}  // namespace tvn::aravis
