#pragma once

// The camera subsystem's fixed texts: the errors, the registry values, the names of the objects
// shared between processes and the debug lines. A host shows the errors to its user when Load
// fails, hosts and users' log tools match the errors and the debug lines, and other builds of the
// module read and write the registry values and the shared objects. They stay exactly as they have
// always been written, typos included: never correct one. A debug line's placeholders are filled
// by its caller; a text the camera supplies is only ever such an argument.
namespace tvn::camera::texts {

// Errors a card's construction throws, which reach the host's Load.
inline constexpr char kFactoryFailed[] = "JAI Factory Initializztion Failed!";
inline constexpr char kNoFreeCamera[] = "Could not find any free camera!";
inline constexpr char kCameraNotInitialised[] = "Fail to initialize camera!";
inline constexpr char kInUseTableFailed[] = "Failed to create Share memory.";

// Registry values of the module's key (the host's path + "JAI\") and of a camera's key.
inline constexpr char kSubKey[] = "JAI\\";
inline constexpr char kLastCameraValue[] = "LastCamera";
inline constexpr char kAddFeatureValue[] = "AddFeature";

// The camera lines' names as the host's I/O module and input support list them, the level
// names, and the lines' debug messages (plain; printf formats with the node's name and the
// SDK's result).
inline constexpr char kModuleName[] = "Jai";
inline constexpr char kFirstInputName[] = "Input 0";
inline constexpr char kSecondInputName[] = "Input 1";
inline constexpr char16_t kInputSupportName[] = u"JAI";
inline constexpr char16_t kSourceName[] = u"JAI";
inline constexpr char16_t kFirstLineName[] = u"GPIO1";
inline constexpr char16_t kSecondLineName[] = u"GPIO2";
inline constexpr char16_t kLevelLowName[] = u"Level Low";
inline constexpr char16_t kLevelHighName[] = u"Level High";
inline constexpr char kLineNodeNotRead[] = "Fail to read Node %s %d";
inline constexpr char kLineValueNotRead[] = "Fail to Pin %s %d";
inline constexpr char kLineStateNotRead[] =
    "WARNING! CJAICard::GetInputLineState() - Add code to get the line state\n";

// A choice of the camera list (setting 0): the camera's model name, then its serial number.
inline constexpr char kCameraChoice[] = "%s [%s]";

// Names of the objects every process of the logon session shares: the table of the cameras in
// use, its mutex, and the stem of each camera's holder lock (the MAC text in hexadecimal follows).
inline constexpr char kInUseTableObject[] = "ZENDRILUX_JAI_GIGE_FILEMAPPING_OBJCT";
inline constexpr char kInUseMutexObject[] = "ZENDRILUX_JAI_GIGE_INUSE_MUTEX";
inline constexpr char kCameraHolderStem[] = "ZENDRILUX_JAI_GIGE_CAMERA_";

// Debug lines of the factory and the camera table. Prefixed ones get "JAI GigE- " in front.
inline constexpr char kOpenFactory[] = "Step 0 Open Factory";
inline constexpr char kFactoryNotOpened[] = "Could not open factory!";
inline constexpr char kCallEnableForceIp[] = "Call J_Factory_EnableForceIp.";
inline constexpr char kEnableForceIpFailed[] = "J_Factory_EnableForceIp is failed %d";
inline constexpr char kCallUpdateCameraList[] = "Call J_Factory_UpdateCameraList.";
inline constexpr char kCameraListUpdated[] = "Step 1 UpdateCameraList changed %d";
inline constexpr char kCameraListNotUpdated[] = "Could not update camera list!";
inline constexpr char kNumberOfCameras[] = "Step 2 Get Number of Cameras %d";
inline constexpr char kNoCamera[] = "There is no camera!";
inline constexpr char kCloseFactory[] = "Close Factory";
inline constexpr char kCountingCameras[] = "CJAICard::GetUniqueNumOfCameras()--- 0";
inline constexpr char kCamerasCounted[] = "CJAICard::GetUniqueNumOfCameras()--- 1";
inline constexpr char kCameraTableFilled[] = "CJAICard::GetUniqueNumOfCameras()--- 3";

// Debug lines of the camera's choice and opening at the card's construction.
inline constexpr char kTryLastCamera[] = "Step 3 Try to load lastest camera";
inline constexpr char kCheckLastCameraFree[] = "Step 3-a Check if the camera is free";
inline constexpr char kLastCameraInUse[] = "Step 4 The camera is in use";
inline constexpr char kFindLastCamera[] = "Step 3-b Find camera by MAC address";
inline constexpr char kOpenLastCamera[] = "Step 4 Try to open";
inline constexpr char kTryFreeCamera[] = "Step 5 Try to load a free camera";
inline constexpr char kCheckCameraFree[] = "Step 5-a Check if the cameras is free";
inline constexpr char kCameraInUse[] = "The camera is in use!";
inline constexpr char kOpenCamera[] = "Step 6 Open Camera";
inline constexpr char kCameraNotOpened[] = "Could not open the camera!";
inline constexpr char kCurrentCameraId[] = "Current camera ID: %s\n";
inline constexpr char kConfigureCamera[] = "Step 7 Set default Camera params";
inline constexpr char kMarkCameraInUse[] = "Step 8 Set Camera in use";
inline constexpr char kInitialisationDone[] = "Initialization done.\n";
inline constexpr char kReadMacAddress[] = " Get Camera Mac address";
inline constexpr char kCloseCamera[] = "Close Camera";
inline constexpr char kLoadCameraSettings[] = "Step 5-1 Load  Camera params";
inline constexpr char kBuildSettingLists[] = "Step 5-2 Ini  Setting Structs";

// Debug lines of a switch to another camera (setting 0).
inline constexpr char kNoSwitchWhileGrabbing[] = "The camera cannot be changed while grabbing";
inline constexpr char kCheckChosenCameraFree[] = "Check if the cameras is free";
inline constexpr char kMarkChosenCameraInUse[] = "Set camera in use";
inline constexpr char kReadPreviousMacAddress[] = "Get the MAC address for the previous camera";
inline constexpr char kUnmarkPreviousCamera[] = "Set previous camera free";

// Debug lines of the camera-in-use table.
inline constexpr char kInUseTableNotLocked[] = "Could not lock the camera-in-use table";
inline constexpr char kInUseMutexNotOpened[] = "Could not open the lock of the camera-in-use table";
inline constexpr char kBeforeMarking[] = "Before SetInUseCamera %s";
inline constexpr char kInUseTableFull[] = "The camera-in-use table is full: %s is not marked";
inline constexpr char kHolderLockRefused[] = "The camera %s cannot be locked: it is not marked";
inline constexpr char kAfterMarking[] = "After SetInUseCamera %s";
inline constexpr char kBeforeUnmarking[] = "Before SetUnuseCamera %s";
inline constexpr char kAfterUnmarking[] = "After SetUnuseCamera %s";
inline constexpr char kStaleMarkRemoved[] = "The holder of %s has ended: its mark is removed";
inline constexpr char kInUseTableNotMapped[] = "Could not map the camera-in-use table";

// Debug lines of the acquisition stream and its thread.
inline constexpr char kCreateStream[] = "Create Stream thread....";
inline constexpr char kCreateDataStream[] = "Step 1 Create Data Stream";
inline constexpr char kAnnounceBuffers[] = "Step 2 Attach buffer to Data Stream";
inline constexpr char kBuffersNotAnnounced[] = "*** Error : PrepareBuffer\n";
inline constexpr char kStreamCreated[] = "Create Stream thread....Done";
inline constexpr char kBuffersAnnounced[] = "AnnouncedBuffers buf %d";
inline constexpr char kStreamThreadStarts[] = "Start Stream Image Thread...";
inline constexpr char kRegisterStreamEvent[] = "Register Stream Event";
inline constexpr char kRegisterEventFailed[] =
    "J_DataStream_RegisterEvent failed. Error code: %d\n";
inline constexpr char kStartStreamAcquisition[] = "Strat Stream Acquistion";
inline constexpr char kStartAcquisitionFailed[] =
    "J_DataStream_StartAcquisition failed. Error code: %d\n";
inline constexpr char kLostFrames[] = "JAI GiGE- Number of lost frames %d";
inline constexpr char kStreamEventUnregistered[] = "Unregister Stream Event";
inline constexpr char kStreamThreadEnds[] = "Stop Stream Image Thread...";
inline constexpr char kTerminateStream[] = "Terminate Stream thread....";
inline constexpr char kStopStreamAcquisition[] = "Step1: Stop Create Stream Acquisition....";
inline constexpr char kWaitForStreamThread[] = "Step2:Wait Thread Stop";
inline constexpr char kStreamThreadStillRunning[] =
    "Stream thread still running after %u ms, waiting for it";
inline constexpr char kRevokeBuffers[] = "Step3:Dettach buffer from Data Stream";
inline constexpr char kCloseDataStream[] = "Step4:Close Data Sream";
inline constexpr char kStreamTerminated[] = "Terminate Stream thread....Done";
inline constexpr char kBuffersRevoked[] = "RevokeBuffer buf %d";
inline constexpr char kReallocationDeferred[] = "Buffers are reallocated when the next grab starts";
inline constexpr char kSdkCallFailed[] = "%s failed. Error code: %d";

}  // namespace tvn::camera::texts
