// The node functions of the camera SDK contract.

#include "sdk/common/value_out.h"
#include "sdk/sim/api_guard.h"
#include "sdk/sim/camera_state.h"

using tvn::sdk::CopyText;
using tvn::sim::CameraState;
using tvn::sim::Function;
using tvn::sim::Guarded;
using tvn::sim::NodeKind;
using tvn::sim::Simulation;

namespace {

// Runs `body(camera, index)` for a valid node handle, after the call's injected failure. Rules
// for a node name apply to an enumeration's entries too.
template <typename Body>
J_Status WithNode(Function function, J_NodeHandle handle, Body&& body) {
    // Guarded wraps the whole sequence, so the call is counted even when the handle turns out to
    // be invalid, and an exception from the lookup, the injection or the body comes back as
    // J_ERR_ERROR. The reference captures are fine because Guarded runs this lambda before
    // WithNode returns.
    return Guarded(function, [&](Simulation& sim) -> J_Status {
        // The resolved node pairs the owning camera with the node's index in it. Keeping it in a
        // local holds the camera pointer for as long as the body runs.
        const Simulation::ResolvedNode node = sim.ResolveNode(handle);
        // This has to come first: the lines below dereference the camera, and the failure
        // injection is given it too. A bad handle therefore reports J_ERR_INVALID_HANDLE whatever
        // failures are set up.
        if (!node.camera) return J_ERR_INVALID_HANDLE;
        const tvn::sim::Node& shape = node.camera->Shape(node.index);
        // An entry is looked up under its enumeration's name, found through its parent index. In
        // the built-in tree, a call on the entry Mono8 is matched as "PixelFormat", while a call
        // on Width is matched as "Width".
        const std::string& name =
            shape.kind == NodeKind::kEnumEntry ? node.camera->Shape(shape.parent).name : shape.name;
        // A nonzero status ends the call before the body runs, so an injected failure leaves the
        // node and the caller's outputs untouched. It also wins over the argument checks, which
        // sit in the bodies: with a null output pointer the caller sees the injected status, not
        // J_ERR_INVALID_PARAMETER.
        if (J_Status s = sim.calls().Inject(function, node.camera.get(), {}, name)) return s;
        // Bodies work on the camera and index only, so none of them has to resolve or check the
        // node handle again.
        return body(sim, node.camera, node.index);
    });
}

}  // namespace

extern "C" {

// Translates the node's internal kind into the contract's numeric code with NodeTypeCode. The kind
// is part of the node's shape, so no feature value is read.
J_EXPORT J_Status J_CALL J_Node_GetType(J_NodeHandle node, uint32_t* type) {
    return WithNode(
        Function::kNodeGetType, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            // The output pointer is tested only after the handle, so a call with both wrong
            // reports J_ERR_INVALID_HANDLE. The other getters that write through a plain pointer
            // keep the same order.
            if (type == nullptr) return J_ERR_INVALID_PARAMETER;
            *type = tvn::sim::NodeTypeCode(camera->Shape(index).kind);
            return J_OK;
        });
}

// Unlike type and visibility, which are read from the shape, access is asked of the camera through
// GetAccess, which can return a failure status of its own.
J_EXPORT J_Status J_CALL J_Node_GetAccessMode(J_NodeHandle node, uint32_t* access_mode) {
    return WithNode(
        Function::kNodeGetAccessMode, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            // GetAccess takes its result by reference, so the pointer must be checked before it is
            // dereferenced to form that reference.
            if (access_mode == nullptr) return J_ERR_INVALID_PARAMETER;
            return camera->GetAccess(index, *access_mode);
        });
}

// Copies the number stored in the node's shape without translating it; once the pointer is
// accepted, this body has no failure path.
J_EXPORT J_Status J_CALL J_Node_GetVisibility(J_NodeHandle node, uint32_t* visibility) {
    return WithNode(
        Function::kNodeGetVisibility, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            if (visibility == nullptr) return J_ERR_INVALID_PARAMETER;
            *visibility = camera->Shape(index).visibility;
            return J_OK;
        });
}

// Any nonzero full_name selects the full name, not just 1. For an enumeration entry this returns
// the entry's own name, although WithNode matched failure rules against the parent's name.
J_EXPORT J_Status J_CALL J_Node_GetName(J_NodeHandle node, char* buffer, uint32_t* size,
                                        uint32_t full_name) {
    return WithNode(
        Function::kNodeGetName, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            // The buffer and size go to CopyText unchecked, so the handling of null pointers and
            // short buffers is decided there, alike for each text getter here.
            const tvn::sim::Node& shape = camera->Shape(index);
            return CopyText(full_name != 0 ? shape.full_name : shape.name, buffer, size);
        });
}

J_EXPORT J_Status J_CALL J_Node_GetDisplayName(J_NodeHandle node, char* buffer, uint32_t* size) {
    return WithNode(
        Function::kNodeGetDisplayName, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            return CopyText(camera->Shape(index).display_name, buffer, size);
        });
}

// The verify argument is unnamed and has no effect: 0 and 1 give the same result. The same holds
// for the other value getters and setters that take it.
J_EXPORT J_Status J_CALL J_Node_GetValueInt64(J_NodeHandle node, uint32_t /*verify*/,
                                              int64_t* value) {
    return WithNode(
        Function::kNodeGetValueInt64, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            // The camera's status is returned unchanged, so a node that GetInt refuses is reported
            // with the camera's own error code.
            return camera->GetInt(index, *value);
        });
}

// No range or access test is made here; the value goes to SetInt as given and its status is the
// answer. The final false is passed by all the setters here and by J_Node_ExecuteCommand, so keep
// them in step when changing it.
J_EXPORT J_Status J_CALL J_Node_SetValueInt64(J_NodeHandle node, uint32_t /*verify*/,
                                              int64_t value) {
    return WithNode(Function::kNodeSetValueInt64, node,
                    [&](Simulation&, const std::shared_ptr<CameraState>& camera,
                        int index) -> J_Status { return camera->SetInt(index, value, false); });
}

J_EXPORT J_Status J_CALL J_Node_GetValueDouble(J_NodeHandle node, uint32_t /*verify*/,
                                               double* value) {
    return WithNode(
        Function::kNodeGetValueDouble, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            return camera->GetDouble(index, *value);
        });
}

// The double is forwarded without rounding, clamping or a check for NaN, which leaves such cases
// to SetDouble.
J_EXPORT J_Status J_CALL J_Node_SetValueDouble(J_NodeHandle node, uint32_t /*verify*/,
                                               double value) {
    return WithNode(Function::kNodeSetValueDouble, node,
                    [&](Simulation&, const std::shared_ptr<CameraState>& camera,
                        int index) -> J_Status { return camera->SetDouble(index, value, false); });
}

// Works in two steps, reading into a local string and then copying out, so that a read failure and
// a copy failure each return their own status.
J_EXPORT J_Status J_CALL J_Node_GetValueString(J_NodeHandle node, uint32_t /*verify*/, char* buffer,
                                               uint32_t* size) {
    return WithNode(
        Function::kNodeGetValueString, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            std::string text;
            // Leaving here on failure keeps the caller's buffer and size as they were, since
            // CopyText has not yet run.
            if (J_Status s = camera->GetText(index, text)) return s;
            return CopyText(text, buffer, size);
        });
}

J_EXPORT J_Status J_CALL J_Node_SetValueString(J_NodeHandle node, uint32_t /*verify*/,
                                               const char* value) {
    return WithNode(
        Function::kNodeSetValueString, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            // Null is refused, but an empty string is not: it goes on to SetText like any other
            // text.
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            return camera->SetText(index, value, false);
        });
}

J_EXPORT J_Status J_CALL J_Node_GetMinInt64(J_NodeHandle node, int64_t* value) {
    return WithNode(
        Function::kNodeGetMinInt64, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            // The flag picks the bound: false asks for the minimum, true for the maximum.
            // J_Node_GetMaxInt64 differs from this function only in that flag and its Function
            // value.
            return camera->GetIntBound(index, false, *value);
        });
}

J_EXPORT J_Status J_CALL J_Node_GetMaxInt64(J_NodeHandle node, int64_t* value) {
    return WithNode(
        Function::kNodeGetMaxInt64, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            return camera->GetIntBound(index, true, *value);
        });
}

J_EXPORT J_Status J_CALL J_Node_GetMinDouble(J_NodeHandle node, double* value) {
    return WithNode(
        Function::kNodeGetMinDouble, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            // Uses the same convention as the integer bounds, with false for the minimum; swapping
            // the flags would exchange the two limits without any compile error.
            return camera->GetDoubleBound(index, false, *value);
        });
}

J_EXPORT J_Status J_CALL J_Node_GetMaxDouble(J_NodeHandle node, double* value) {
    return WithNode(
        Function::kNodeGetMaxDouble, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            return camera->GetDoubleBound(index, true, *value);
        });
}

// Gives the number of entries, not the largest entry value. In the built-in tree Accumulation has
// four entries, yet their values are 1, 2, 4 and 8.
J_EXPORT J_Status J_CALL J_Node_GetNumOfEnumEntries(J_NodeHandle node, uint32_t* count) {
    return WithNode(
        Function::kNodeGetNumOfEnumEntries, node,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            if (count == nullptr) return J_ERR_INVALID_PARAMETER;
            return camera->EntryCount(index, *count);
        });
}

// Here index is the entry's position, while the node's own index arrives in the lambda as
// enumeration. Mixing up the two ints would still compile.
J_EXPORT J_Status J_CALL J_Node_GetEnumEntryByIndex(J_NodeHandle node, uint32_t index,
                                                    J_NodeHandle* entry) {
    return WithNode(Function::kNodeGetEnumEntryByIndex, node,
                    [&](Simulation& sim, const std::shared_ptr<CameraState>& camera,
                        int enumeration) -> J_Status {
                        if (entry == nullptr) return J_ERR_INVALID_PARAMETER;
                        int found = 0;
                        // The position is checked by EntryAt. A handle is made only after it
                        // succeeds, so *entry is not written on failure.
                        if (J_Status s = camera->EntryAt(enumeration, index, found)) return s;
                        *entry = sim.NodeHandle(camera, found);
                        return J_OK;
                    });
}

// Expects the handle of an entry, as produced by J_Node_GetEnumEntryByIndex, not that of the
// enumeration. The value is independent of position: Frames8 is the fourth entry of Accumulation
// but has the value 8.
J_EXPORT J_Status J_CALL J_Node_GetEnumEntryValue(J_NodeHandle entry, int64_t* value) {
    return WithNode(
        Function::kNodeGetEnumEntryValue, entry,
        [&](Simulation&, const std::shared_ptr<CameraState>& camera, int index) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            return camera->EntryValue(index, *value);
        });
}

// Runs the command through Execute and returns its status; there is no output, so the handle is
// the only argument to check.
J_EXPORT J_Status J_CALL J_Node_ExecuteCommand(J_NodeHandle node) {
    return WithNode(Function::kNodeExecuteCommand, node,
                    [&](Simulation&, const std::shared_ptr<CameraState>& camera,
                        int index) -> J_Status { return camera->Execute(index, false); });
}

}  // extern "C"
