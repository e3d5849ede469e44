/*
 * Counts calls per J_* function and makes chosen calls fail with a status set by a rule. AddRule
 * appends to a list and Inject walks it from the oldest rule, so the first match decides and uses
 * up one of its calls. A mutex guards the list, and an atomic flag beside it tells Inject whether
 * there is anything to look for. The counters are separate atomics and do not need that mutex.
 */
#include "sdk/sim/call_gate.h"

#include "sdk/sim/camera_state.h"

namespace tvn::sim {
namespace {

// Position is the link to Function: entry i names the enumerator with value i, so a new function
// must go into both lists at the same place. A missing name still compiles and leaves an empty
// string at the end.
constexpr std::array<std::string_view, static_cast<size_t>(Function::kCount)> kNames = {
    "J_Factory_Open",
    "J_Factory_Close",
    "J_Factory_EnableForceIp",
    "J_Factory_UpdateCameraList",
    "J_Factory_GetNumOfCameras",
    "J_Factory_GetCameraIDByIndex",
    "J_Factory_GetCameraInfo",
    "J_Camera_Open",
    "J_Camera_Close",
    "J_Camera_GetNodeByName",
    "J_Camera_GetNumOfSubFeatures",
    "J_Camera_GetSubFeatureByIndex",
    "J_Camera_CreateDataStream",
    "J_Node_GetType",
    "J_Node_GetAccessMode",
    "J_Node_GetVisibility",
    "J_Node_GetName",
    "J_Node_GetDisplayName",
    "J_Node_GetValueInt64",
    "J_Node_SetValueInt64",
    "J_Node_GetValueDouble",
    "J_Node_SetValueDouble",
    "J_Node_GetValueString",
    "J_Node_SetValueString",
    "J_Node_GetMinInt64",
    "J_Node_GetMaxInt64",
    "J_Node_GetMinDouble",
    "J_Node_GetMaxDouble",
    "J_Node_GetNumOfEnumEntries",
    "J_Node_GetEnumEntryByIndex",
    "J_Node_GetEnumEntryValue",
    "J_Node_ExecuteCommand",
    "J_DataStream_AnnounceBuffer",
    "J_DataStream_QueueBuffer",
    "J_DataStream_FlushQueue",
    "J_DataStream_RevokeBuffer",
    "J_DataStream_RegisterEvent",
    "J_DataStream_UnRegisterEvent",
    "J_DataStream_StartAcquisition",
    "J_DataStream_StopAcquisition",
    "J_DataStream_GetBufferInfo",
    "J_DataStream_GetStreamInfo",
    "J_DataStream_Close",
    "J_Event_GetData",
    "J_Event_Close",
};

}  // namespace

std::optional<Function> FunctionByName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<Function>(i);
    }
    return std::nullopt;
}

void CallGate::ResetCounts() {
    for (auto& count : counts_) count.value.store(0, std::memory_order_relaxed);
}

J_Status CallGate::Inject(Function function, const CameraState* camera, std::string_view camera_id,
                          std::string_view node) {
    // With no rules a call costs one atomic load and no lock.
    if (!any_rules_.load(std::memory_order_acquire)) return J_OK;
    std::lock_guard lock(mutex_);
    for (auto rule = rules_.begin(); rule != rules_.end(); ++rule) {
        if (rule->function != function) continue;
        if (rule->camera &&
            !(camera_id == *rule->camera || (camera != nullptr && camera->HasId(*rule->camera)))) {
            continue;
        }
        if (rule->node && node != *rule->node) continue;
        // Copied first because the erase below invalidates the iterator.
        const J_Status status = rule->status;
        // A rule added with count 2 goes to 1, then to 0, and is erased on its second match; a
        // negative count skips this and stays until ClearRules.
        if (rule->remaining > 0 && --rule->remaining == 0) {
            rules_.erase(rule);
            any_rules_.store(!rules_.empty(), std::memory_order_release);
        }
        return status;
    }
    return J_OK;
}

void CallGate::AddRule(Function function, J_Status status, int32_t count,
                       std::optional<std::string> camera, std::optional<std::string> node) {
    std::lock_guard lock(mutex_);
    rules_.push_back(
        {function, status, count < 0 ? -1 : count, std::move(camera), std::move(node)});
    any_rules_.store(true, std::memory_order_release);
}

void CallGate::ClearRules() {
    std::lock_guard lock(mutex_);
    rules_.clear();
    any_rules_.store(false, std::memory_order_release);
}

}  // namespace tvn::sim
