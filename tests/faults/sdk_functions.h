#pragma once

#include <array>

namespace tvn::fault_test {

// The camera SDK's node look-ups and node operations: what the settings paths call.
inline constexpr std::array kNodeFunctions{
    "J_Camera_GetNodeByName",
    "J_Camera_GetNumOfSubFeatures",
    "J_Camera_GetSubFeatureByIndex",
    "J_Node_GetType",
    "J_Node_GetName",
    "J_Node_GetDisplayName",
    "J_Node_GetAccessMode",
    "J_Node_GetVisibility",
    "J_Node_GetValueInt64",
    "J_Node_SetValueInt64",
    "J_Node_GetMinInt64",
    "J_Node_GetMaxInt64",
    "J_Node_GetValueDouble",
    "J_Node_SetValueDouble",
    "J_Node_GetMinDouble",
    "J_Node_GetMaxDouble",
    "J_Node_GetValueString",
    "J_Node_SetValueString",
    "J_Node_GetNumOfEnumEntries",
    "J_Node_GetEnumEntryByIndex",
    "J_Node_GetEnumEntryValue",
    "J_Node_ExecuteCommand",
};

// The rest of the contract: factory, camera, stream and event functions. With the node
// functions, every SDK function the grabber calls on some path.
inline constexpr std::array kFactoryCameraAndStreamFunctions{
    "J_Factory_Open",
    "J_Factory_Close",
    "J_Factory_UpdateCameraList",
    "J_Factory_GetNumOfCameras",
    "J_Factory_GetCameraIDByIndex",
    "J_Factory_GetCameraInfo",
    "J_Factory_EnableForceIp",
    "J_Camera_Open",
    "J_Camera_Close",
    "J_Camera_CreateDataStream",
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

}  // namespace tvn::fault_test
