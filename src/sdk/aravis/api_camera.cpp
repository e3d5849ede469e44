// The camera functions of the camera SDK contract: opening a device and walking its GenICam
// tree by name and by position.

#include <arv.h>

#include "platform/debug_log.h"
#include "sdk/aravis/aravis_texts.h"
#include "sdk/aravis/backend.h"
#include "sdk/aravis/camera.h"
#include "sdk/aravis/stream.h"

using tvn::aravis::Backend;
using tvn::aravis::Camera;
using tvn::aravis::Guarded;
using tvn::aravis::NodeRef;
using tvn::aravis::Stream;
using tvn::sdk::HandleOf;
using tvn::sdk::IdOf;

namespace {

// The category named `parent`: J_ERR_NODE_NOT_FOUND or J_ERR_WRONG_NODE_TYPE otherwise.
J_Status FindCategory(const Camera& camera, const char* parent, ArvGcNode*& category) {
    // Both callers hold the camera's mutex around this call. The node comes from the camera's own
    // GenICam tree and is only borrowed, so nothing here is released. `category` may already be
    // set when an error is returned, so it is meaningful only after J_OK.
    if (parent == nullptr) return J_ERR_INVALID_PARAMETER;
    category = arv_gc_get_node(camera.genicam(), parent);
    if (category == nullptr) return J_ERR_NODE_NOT_FOUND;
    // The type test separates a name that exists but is a plain feature from a name the tree does
    // not have.
    if (!ARV_IS_GC_CATEGORY(category)) return J_ERR_WRONG_NODE_TYPE;
    return J_OK;
}

}  // namespace

extern "C" {

// Looks up the factory, opens the device under the device list lock and registers the camera under
// a new handle. The factory handle is checked first, so a stale handle is reported even when the
// pointers are null too. `*camera` is written on success only.
J_EXPORT J_Status J_CALL J_Camera_Open(J_FactoryHandle factory, const char* camera_id,
                                       J_CameraHandle* camera) {
    return Guarded("J_Camera_Open", [&](Backend& backend) -> J_Status {
        auto owner = backend.factories.Find(IdOf(factory));
        if (!owner) return J_ERR_INVALID_HANDLE;
        if (camera_id == nullptr || camera == nullptr) return J_ERR_INVALID_PARAMETER;
        J_Status status = J_OK;
        // Declared outside the locked block so the camera outlives it: registering the handle
        // needs no device list lock.
        std::shared_ptr<Camera> opened;
        {
            // Aravis opens by its process-wide device list, which a search rebuilds.
            std::lock_guard lock(backend.device_list);
            opened = Camera::Open(camera_id, std::move(owner), status);
        }
        // `status` starts as J_OK, so Camera::Open has to set it whenever it returns null;
        // otherwise the caller would take a failed open for a success.
        if (!opened) return status;
        *camera = HandleOf<J_CameraHandle>(backend.cameras.Add(std::move(opened)));
        return J_OK;
    });
}

// Refuses while the camera has a stream, then drops the camera handle and after it the node
// handles that refer to this camera.
J_EXPORT J_Status J_CALL J_Camera_Close(J_CameraHandle camera) {
    return Guarded("J_Camera_Close", [&](Backend& backend) -> J_Status {
        const auto opened = backend.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        if (opened->HasStream()) {
            tvn::platform::LogPlain(tvn::aravis::texts::kCameraCloseRefused);
            return J_ERR_WRONG_STATE;
        }
        // Remove fails when another close got there after the lookup above, so only one of two
        // competing calls returns J_OK. Taking the camera handle out before the nodes keeps later
        // calls from finding the camera and making new node handles.
        if (!backend.cameras.Remove(IdOf(camera))) return J_ERR_INVALID_HANDLE;
        // `opened` still holds the camera here, so the comparison is against a live object. Later
        // lookups of the removed node handles end in J_ERR_INVALID_HANDLE.
        backend.nodes.RemoveIf([&](const NodeRef& ref) { return ref.camera == opened; });
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Camera_GetNodeByName(J_CameraHandle camera, const char* name,
                                                J_NodeHandle* node) {
    return Guarded("J_Camera_GetNodeByName", [&](Backend& backend) -> J_Status {
        const auto opened = backend.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        if (name == nullptr || node == nullptr) return J_ERR_INVALID_PARAMETER;
        std::lock_guard lock(opened->mutex());
        // FindFeature returns a handle value rather than a node, with zero for an unknown name.
        // The shared pointer is passed along because a node handle refers to its camera.
        const uintptr_t found = opened->FindFeature(opened, name);
        if (found == 0) return J_ERR_NODE_NOT_FOUND;
        *node = HandleOf<J_NodeHandle>(found);
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Camera_GetNumOfSubFeatures(J_CameraHandle camera, const char* parent,
                                                      uint32_t* count) {
    return Guarded("J_Camera_GetNumOfSubFeatures", [&](Backend& backend) -> J_Status {
        const auto opened = backend.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        std::lock_guard lock(opened->mutex());
        ArvGcNode* category = nullptr;
        // Returning on any non-zero status relies on J_OK being zero. The parent is judged before
        // `count`, so a wrong name wins over a null output pointer.
        if (J_Status s = FindCategory(*opened, parent, category)) return s;
        if (count == nullptr) return J_ERR_INVALID_PARAMETER;
        *count = static_cast<uint32_t>(opened->Children(category).size());
        return J_OK;
    });
}

// Indexes the same Children list that J_Camera_GetNumOfSubFeatures counts: with a count of 3,
// indexes 0 to 2 give a node and 3 gives J_ERR_INVALID_PARAMETER.
J_EXPORT J_Status J_CALL J_Camera_GetSubFeatureByIndex(J_CameraHandle camera, const char* parent,
                                                       uint32_t index, J_NodeHandle* node) {
    return Guarded("J_Camera_GetSubFeatureByIndex", [&](Backend& backend) -> J_Status {
        const auto opened = backend.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        std::lock_guard lock(opened->mutex());
        ArvGcNode* category = nullptr;
        if (J_Status s = FindCategory(*opened, parent, category)) return s;
        if (node == nullptr) return J_ERR_INVALID_PARAMETER;
        const std::vector<ArvGcNode*> children = opened->Children(category);
        if (index >= children.size()) return J_ERR_INVALID_PARAMETER;
        *node = HandleOf<J_NodeHandle>(opened->HandleFor(opened, children[index]));
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Camera_CreateDataStream(J_CameraHandle camera, uint32_t stream_index,
                                                   J_StreamHandle* stream) {
    return Guarded("J_Camera_CreateDataStream", [&](Backend& backend) -> J_Status {
        const auto opened = backend.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        // A camera offers one data stream here, so index 0 is the only one accepted.
        if (stream == nullptr || stream_index != 0) return J_ERR_INVALID_PARAMETER;
        // Claims the camera's stream place before the Stream object exists. A refused claim gives
        // J_ERR_WRONG_STATE, and J_Camera_Close tests the same state through HasStream.
        if (!opened->AttachStream()) return J_ERR_WRONG_STATE;
        *stream = HandleOf<J_StreamHandle>(backend.streams.Add(std::make_shared<Stream>(opened)));
        return J_OK;
    });
}

}  // extern "C"
