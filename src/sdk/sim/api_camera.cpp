// The camera functions of the camera SDK contract.

#include "platform/debug_log.h"
#include "sdk/sim/api_guard.h"
#include "sdk/sim/camera_state.h"
#include "sdk/sim/sim_texts.h"
#include "sdk/sim/stream.h"

using tvn::sdk::HandleOf;
using tvn::sdk::IdOf;
using tvn::sim::CameraState;
using tvn::sim::Function;
using tvn::sim::Guarded;
using tvn::sim::NodeKind;
using tvn::sim::OpenCamera;
using tvn::sim::Simulation;

namespace {

// The category `parent` of an open camera, after the call's injected failure.
J_Status FindCategory(Simulation& sim, Function function, const OpenCamera& camera,
                      const char* parent, int& index) {
    // A null name must be turned away before Inject, whose std::string_view parameter cannot be
    // built from a null pointer.
    if (parent == nullptr) return J_ERR_INVALID_PARAMETER;
    // J_OK is 0, so the branch is taken only for a failing status. The category's name goes in as
    // the node, so a failure rule for that node applies to calls that list its children.
    if (J_Status s = sim.calls().Inject(function, camera.state.get(), camera.id, parent)) return s;
    index = camera.state->Find(parent);
    // The negative result has to be caught before Shape uses the index. Callers read `index` only
    // after J_OK, since it is already overwritten when this check or the next one fails.
    if (index < 0) return J_ERR_NODE_NOT_FOUND;
    if (camera.state->Shape(index).kind != NodeKind::kCategory) return J_ERR_WRONG_NODE_TYPE;
    return J_OK;
}

}  // namespace

extern "C" {

// Resolves the factory handle and the camera ID, then ties both objects into a new OpenCamera
// entry. Nothing here refuses a camera that is already open: two successful opens give two handles
// and raise open_count twice, so each handle needs its own J_Camera_Close.
J_EXPORT J_Status J_CALL J_Camera_Open(J_FactoryHandle factory, const char* camera_id,
                                       J_CameraHandle* camera) {
    return Guarded(Function::kCameraOpen, [&](Simulation& sim) -> J_Status {
        auto owner = sim.factories.Find(IdOf(factory));
        if (!owner) return J_ERR_INVALID_HANDLE;
        if (camera_id == nullptr || camera == nullptr) return J_ERR_INVALID_PARAMETER;
        std::shared_ptr<CameraState> state = sim.world()->FindById(camera_id);
        // Runs before the check for an unknown ID, so a rule can also fail an open for which
        // `state` is null; the ID text is still passed for matching.
        if (J_Status s = sim.calls().Inject(Function::kCameraOpen, state.get(), camera_id, {})) {
            return s;
        }
        if (!state) return J_ERR_INVALID_PARAMETER;
        auto opened = std::make_shared<OpenCamera>();
        opened->state = std::move(state);
        opened->factory = std::move(owner);
        opened->id = camera_id;
        // `state` and `owner` were moved from above, so both counters are reached through
        // `opened`. J_Factory_Close refuses while open_cameras is above zero.
        opened->state->open_count.fetch_add(1);
        opened->factory->open_cameras.fetch_add(1);
        *camera = HandleOf<J_CameraHandle>(sim.cameras.Add(std::move(opened)));
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Camera_Close(J_CameraHandle camera) {
    return Guarded(Function::kCameraClose, [&](Simulation& sim) -> J_Status {
        const auto opened = sim.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        if (J_Status s =
                sim.calls().Inject(Function::kCameraClose, opened->state.get(), opened->id, {})) {
            return s;
        }
        // This check precedes any change, so a refused close leaves the handle valid and both
        // counters as they were.
        if (opened->state->HasStream()) {
            tvn::platform::LogPlain(tvn::sim::texts::kCameraCloseRefused);
            return J_ERR_WRONG_STATE;
        }
        // Two threads closing the same handle can both get past Find, but Remove returns the
        // object to only one of them. The other gets J_ERR_INVALID_HANDLE, so the counters drop
        // once per open. `opened` keeps the object alive for the two lines that follow.
        if (!sim.cameras.Remove(IdOf(camera))) return J_ERR_INVALID_HANDLE;
        opened->state->open_count.fetch_sub(1);
        opened->factory->open_cameras.fetch_sub(1);
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Camera_GetNodeByName(J_CameraHandle camera, const char* name,
                                                J_NodeHandle* node) {
    return Guarded(Function::kCameraGetNodeByName, [&](Simulation& sim) -> J_Status {
        const auto opened = sim.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        if (name == nullptr) return J_ERR_INVALID_PARAMETER;
        if (J_Status s = sim.calls().Inject(Function::kCameraGetNodeByName, opened->state.get(),
                                            opened->id, name)) {
            return s;
        }
        // Checked after Inject, so an injected failure takes precedence over a null out pointer;
        // `name` had to be checked earlier because Inject receives it.
        if (node == nullptr) return J_ERR_INVALID_PARAMETER;
        const int index = opened->state->Find(name);
        if (index < 0) return J_ERR_NODE_NOT_FOUND;
        *node = sim.NodeHandle(opened->state, index);
        return J_OK;
    });
}

// Counts direct children only; deeper levels need a further call with the child category's name. A
// category without children gives 0 and J_OK.
J_EXPORT J_Status J_CALL J_Camera_GetNumOfSubFeatures(J_CameraHandle camera, const char* parent,
                                                      uint32_t* count) {
    return Guarded(Function::kCameraGetNumOfSubFeatures, [&](Simulation& sim) -> J_Status {
        const auto opened = sim.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        int index = 0;
        if (J_Status s =
                FindCategory(sim, Function::kCameraGetNumOfSubFeatures, *opened, parent, index)) {
            return s;
        }
        if (count == nullptr) return J_ERR_INVALID_PARAMETER;
        *count = static_cast<uint32_t>(opened->state->Shape(index).children.size());
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Camera_GetSubFeatureByIndex(J_CameraHandle camera, const char* parent,
                                                       uint32_t index, J_NodeHandle* node) {
    return Guarded(Function::kCameraGetSubFeatureByIndex, [&](Simulation& sim) -> J_Status {
        const auto opened = sim.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        int category = 0;
        if (J_Status s = FindCategory(sim, Function::kCameraGetSubFeatureByIndex, *opened, parent,
                                      category)) {
            return s;
        }
        if (node == nullptr) return J_ERR_INVALID_PARAMETER;
        const std::vector<int>& children = opened->state->Shape(category).children;
        // The index is unsigned, so one upper bound is enough: with three children, 0 to 2 pass
        // and 3 is refused. The entries are themselves node indexes within the camera, which is
        // why children[index] and not `index` goes into NodeHandle.
        if (index >= children.size()) return J_ERR_INVALID_PARAMETER;
        *node = sim.NodeHandle(opened->state, children[index]);
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Camera_CreateDataStream(J_CameraHandle camera, uint32_t stream_index,
                                                   J_StreamHandle* stream) {
    return Guarded(Function::kCameraCreateDataStream, [&](Simulation& sim) -> J_Status {
        const auto opened = sim.cameras.Find(IdOf(camera));
        if (!opened) return J_ERR_INVALID_HANDLE;
        if (J_Status s = sim.calls().Inject(Function::kCameraCreateDataStream, opened->state.get(),
                                            opened->id, {})) {
            return s;
        }
        // Stream 0 is the only one accepted; any other index is a parameter error.
        if (stream == nullptr || stream_index != 0) return J_ERR_INVALID_PARAMETER;
        auto created = std::make_shared<tvn::sim::Stream>(opened->state, sim.delivery());
        // Attaching comes before the stream gets a handle, so a refused stream never enters
        // sim.streams and the caller's out pointer stays unchanged. It must also precede the
        // std::move below, which empties `created`.
        if (!opened->state->AttachStream(created)) return J_ERR_WRONG_STATE;
        *stream = HandleOf<J_StreamHandle>(sim.streams.Add(std::move(created)));
        return J_OK;
    });
}

}  // extern "C"
