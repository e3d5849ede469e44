#pragma once

// The camera SDK contract: the plain C functions of the `Jai_Factory` library through which the
// camera card finds cameras, reads and writes their feature nodes and streams their images.
//
// Conventions shared by every function:
// - The result is a J_Status: J_OK (0) on success, one of the J_ERR_* codes otherwise. Out
//   parameters are left unchanged on failure unless a function says otherwise.
// - Handles are opaque and pointer-sized; a null or unknown handle gives J_ERR_INVALID_HANDLE,
//   a null out pointer J_ERR_INVALID_PARAMETER.
// - Text calls take a buffer and an in/out size in bytes that counts the terminating zero. On
//   success the size is set to the length written, zero included. A buffer that is too small
//   receives as much of the text as fits, zero-terminated, the size is set to the size needed
//   and the call returns J_ERR_BUFFER_TOO_SMALL.
// - Information calls (J_DataStream_GetBufferInfo, J_DataStream_GetStreamInfo, J_Event_GetData)
//   take a value buffer and an in/out size. Each item has a natural size (listed with the
//   codes); a smaller buffer gives J_ERR_BUFFER_TOO_SMALL with the size needed, otherwise the
//   value is written in its natural size and the size is set to it.
// - On 32-bit Windows every J_* function uses the __stdcall convention.

#include <stdint.h>

#if defined(_WIN32)
#if defined(JAI_FACTORY_BUILDING)
#define J_EXPORT __declspec(dllexport)
#else
#define J_EXPORT __declspec(dllimport)
#endif
#define J_CALL __stdcall
#elif defined(__GNUC__)
#define J_EXPORT __attribute__((visibility("default")))
#define J_CALL
#else
#define J_EXPORT
#define J_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t J_Status;

// Distinct opaque handle kinds, so that one kind cannot be passed where another is expected.
typedef struct J_FactoryObject* J_FactoryHandle;
typedef struct J_CameraObject* J_CameraHandle;
typedef struct J_NodeObject* J_NodeHandle;  // features, categories and enumeration entries
typedef struct J_StreamObject* J_StreamHandle;
typedef struct J_BufferObject* J_BufferHandle;
typedef struct J_EventObject* J_EventHandle;  // an event condition made by registration

// The operating system's event handle (tvn::platform::NativeEventHandle): a Win32 HANDLE on
// Windows, the platform library's event object elsewhere. The SDK sets and resets it.
typedef void* J_NativeEvent;

enum J_StatusCode {
    J_OK = 0,
    J_ERR_INVALID_HANDLE = -1001,
    J_ERR_INVALID_PARAMETER = -1002,
    J_ERR_BUFFER_TOO_SMALL = -1003,
    J_ERR_NODE_NOT_FOUND = -1004,
    J_ERR_WRONG_NODE_TYPE = -1005,
    J_ERR_ACCESS_DENIED = -1006,  // the node's (or entry's) access mode refuses the call, or
                                  // another host controls the camera (J_Camera_Open)
    J_ERR_OUT_OF_RANGE = -1007,   // a value outside the node's range or an unknown entry value
    J_ERR_NOT_IMPLEMENTED = -1008,
    J_ERR_TIMEOUT = -1009,     // nothing to fetch (J_Event_GetData with no delivered buffer)
    J_ERR_ERROR = -1010,       // any other failure, e.g. an unreadable camera
    J_ERR_WRONG_STATE = -1011  // a call out of the required order (e.g. close while acquiring)
};

// Node type codes (J_Node_GetType).
enum J_NodeType {
    J_NODE_UNKNOWN = 100,
    J_NODE_CATEGORY = 101,
    J_NODE_INTEGER = 102,
    J_NODE_ENUMERATION = 103,
    J_NODE_ENUM_ENTRY = 104,
    J_NODE_STRING = 105,
    J_NODE_FLOAT = 108,
    J_NODE_BOOLEAN = 119,
    J_NODE_COMMAND = 120
};

// Access modes (J_Node_GetAccessMode), numbered as GenICam numbers them.
enum J_AccessMode {
    J_ACCESS_NOT_IMPLEMENTED = 0,
    J_ACCESS_NOT_AVAILABLE = 1,
    J_ACCESS_WRITE_ONLY = 2,
    J_ACCESS_READ_ONLY = 3,
    J_ACCESS_READ_WRITE = 4
};

// Visibility levels (J_Node_GetVisibility), as GenICam numbers them.
enum J_Visibility {
    J_VISIBILITY_BEGINNER = 0,
    J_VISIBILITY_EXPERT = 1,
    J_VISIBILITY_GURU = 2,
    J_VISIBILITY_INVISIBLE = 3
};

// Camera information items (J_Factory_GetCameraInfo); every item is a text.
enum J_CameraInfo {
    J_CAMERA_INFO_MANUFACTURER = 0,
    J_CAMERA_INFO_MODEL_NAME = 1,
    J_CAMERA_INFO_USER_NAME = 2,
    J_CAMERA_INFO_MAC_ADDRESS = 3,
    J_CAMERA_INFO_SERIAL_NUMBER = 4,
    J_CAMERA_INFO_IP_ADDRESS = 5,
    J_CAMERA_INFO_SUBNET_MASK = 6,
    J_CAMERA_INFO_INTERFACE = 7  // the driver the camera ID reaches it through
};

// Buffer information items (J_DataStream_GetBufferInfo), with their natural sizes.
enum J_BufferInfo {
    J_BUFFER_INFO_BASE = 0,          // pointer-sized: the buffer's data pointer
    J_BUFFER_INFO_SIZE = 1,          // 4 bytes: the announced size
    J_BUFFER_INFO_PRIVATE = 2,       // pointer-sized: the private pointer given at announcement
    J_BUFFER_INFO_TIMESTAMP = 3,     // 8 bytes: microseconds since acquisition start
    J_BUFFER_INFO_FRAME_ID = 4,      // 8 bytes: the frame counter (also written into the image)
    J_BUFFER_INFO_WIDTH = 5,         // 4 bytes
    J_BUFFER_INFO_HEIGHT = 6,        // 4 bytes
    J_BUFFER_INFO_FILLED_SIZE = 7,   // 4 bytes: the image bytes of the last frame
    J_BUFFER_INFO_PIXEL_FORMAT = 8,  // 4 bytes: the GigE Vision pixel format value
    J_BUFFER_INFO_OFFSET_X = 9,      // 4 bytes
    J_BUFFER_INFO_OFFSET_Y = 10      // 4 bytes
};

// Stream information items (J_DataStream_GetStreamInfo); every item is 8 bytes (uint64_t).
enum J_StreamInfo {
    J_STREAM_INFO_ANNOUNCED = 0,    // buffers announced
    J_STREAM_INFO_DELIVERED = 1,    // frames delivered since acquisition start
    J_STREAM_INFO_STARTED = 2,      // frames the camera produced (delivered + lost)
    J_STREAM_INFO_LOST = 3,         // frames lost because no buffer was queued
    J_STREAM_INFO_AWAIT_FETCH = 4,  // delivered buffers not yet fetched with J_Event_GetData
    J_STREAM_INFO_AWAIT_FILL = 5,   // queued buffers waiting to be filled
    J_STREAM_INFO_IS_GRABBING = 6,  // 1 while acquisition runs
    J_STREAM_INFO_PAYLOAD_SIZE = 7  // image bytes of one frame at the current settings
};

// Stream event types (J_DataStream_RegisterEvent).
enum J_EventType { J_EVENT_NEW_BUFFER = 0 };

// Queue operations (J_DataStream_FlushQueue).
enum J_QueueOperation {
    J_QUEUE_INPUT_TO_OUTPUT = 0,    // queued buffers become delivered, unfilled
    J_QUEUE_DISCARD_OUTPUT = 1,     // delivered buffers are dropped back to announced
    J_QUEUE_ALL_TO_INPUT = 2,       // every announced buffer is queued
    J_QUEUE_UNQUEUED_TO_INPUT = 3,  // announced buffers that are in no queue are queued
    J_QUEUE_DISCARD_ALL = 4         // every buffer drops back to announced
};

// Acquisition flags (J_DataStream_StartAcquisition / J_DataStream_StopAcquisition).
enum J_AcquisitionFlags {
    J_ACQ_START_DEFAULT = 0,
    J_ACQ_START_NEXT_FRAME = 1,  // the same as the default here: frames begin at the next tick
    J_ACQ_STOP_DEFAULT = 0,      // the frame in progress is completed
    J_ACQ_STOP_KILL = 1          // stop at once
};

// Factory. J_Factory_Open takes private data (may be empty) and opens the SDK.
J_EXPORT J_Status J_CALL J_Factory_Open(const char* private_data, J_FactoryHandle* factory);
J_EXPORT J_Status J_CALL J_Factory_Close(J_FactoryHandle factory);
J_EXPORT J_Status J_CALL J_Factory_EnableForceIp(J_FactoryHandle factory, uint32_t enable);
// Searches for cameras; *has_changed becomes 1 when the list differs from the last search.
J_EXPORT J_Status J_CALL J_Factory_UpdateCameraList(J_FactoryHandle factory, uint8_t* has_changed);
J_EXPORT J_Status J_CALL J_Factory_GetNumOfCameras(J_FactoryHandle factory, uint32_t* count);
J_EXPORT J_Status J_CALL J_Factory_GetCameraIDByIndex(J_FactoryHandle factory, int32_t index,
                                                      char* camera_id, uint32_t* size);
J_EXPORT J_Status J_CALL J_Factory_GetCameraInfo(J_FactoryHandle factory, const char* camera_id,
                                                 uint32_t item, char* buffer, uint32_t* size);

// Camera. Features are addressed by name; the tree's top category is "Root", and children are
// addressed by their parent's name and a 0-based position.
J_EXPORT J_Status J_CALL J_Camera_Open(J_FactoryHandle factory, const char* camera_id,
                                       J_CameraHandle* camera);
// Refused with J_ERR_WRONG_STATE while a data stream of the camera is open.
J_EXPORT J_Status J_CALL J_Camera_Close(J_CameraHandle camera);
J_EXPORT J_Status J_CALL J_Camera_GetNodeByName(J_CameraHandle camera, const char* name,
                                                J_NodeHandle* node);
J_EXPORT J_Status J_CALL J_Camera_GetNumOfSubFeatures(J_CameraHandle camera, const char* parent,
                                                      uint32_t* count);
J_EXPORT J_Status J_CALL J_Camera_GetSubFeatureByIndex(J_CameraHandle camera, const char* parent,
                                                       uint32_t index, J_NodeHandle* node);
J_EXPORT J_Status J_CALL J_Camera_CreateDataStream(J_CameraHandle camera, uint32_t stream_index,
                                                   J_StreamHandle* stream);

// Nodes. Values: integers and enumerations (the current entry's value) read and write as
// 64-bit integers, booleans as 0 or 1; floating-point nodes as doubles; every readable value
// node also reads as text (booleans as "0"/"1", enumerations as the current entry's name).
// The verify flag asks for a range check after writing; values are always range-checked here.
J_EXPORT J_Status J_CALL J_Node_GetType(J_NodeHandle node, uint32_t* type);
J_EXPORT J_Status J_CALL J_Node_GetAccessMode(J_NodeHandle node, uint32_t* access_mode);
J_EXPORT J_Status J_CALL J_Node_GetVisibility(J_NodeHandle node, uint32_t* visibility);
// full_name 0 gives the short name (e.g. "Width"), otherwise the qualified one.
J_EXPORT J_Status J_CALL J_Node_GetName(J_NodeHandle node, char* buffer, uint32_t* size,
                                        uint32_t full_name);
J_EXPORT J_Status J_CALL J_Node_GetDisplayName(J_NodeHandle node, char* buffer, uint32_t* size);
J_EXPORT J_Status J_CALL J_Node_GetValueInt64(J_NodeHandle node, uint32_t verify, int64_t* value);
J_EXPORT J_Status J_CALL J_Node_SetValueInt64(J_NodeHandle node, uint32_t verify, int64_t value);
J_EXPORT J_Status J_CALL J_Node_GetValueDouble(J_NodeHandle node, uint32_t verify, double* value);
J_EXPORT J_Status J_CALL J_Node_SetValueDouble(J_NodeHandle node, uint32_t verify, double value);
J_EXPORT J_Status J_CALL J_Node_GetValueString(J_NodeHandle node, uint32_t verify, char* buffer,
                                               uint32_t* size);
// Writes a string node, or any value node from its text form (an entry name for enumerations).
J_EXPORT J_Status J_CALL J_Node_SetValueString(J_NodeHandle node, uint32_t verify,
                                               const char* value);
J_EXPORT J_Status J_CALL J_Node_GetMinInt64(J_NodeHandle node, int64_t* value);
J_EXPORT J_Status J_CALL J_Node_GetMaxInt64(J_NodeHandle node, int64_t* value);
J_EXPORT J_Status J_CALL J_Node_GetMinDouble(J_NodeHandle node, double* value);
J_EXPORT J_Status J_CALL J_Node_GetMaxDouble(J_NodeHandle node, double* value);
// Enumeration entries, addressed by a 0-based position among all entries of the node.
J_EXPORT J_Status J_CALL J_Node_GetNumOfEnumEntries(J_NodeHandle node, uint32_t* count);
J_EXPORT J_Status J_CALL J_Node_GetEnumEntryByIndex(J_NodeHandle node, uint32_t index,
                                                    J_NodeHandle* entry);
J_EXPORT J_Status J_CALL J_Node_GetEnumEntryValue(J_NodeHandle entry, int64_t* value);
J_EXPORT J_Status J_CALL J_Node_ExecuteCommand(J_NodeHandle node);

// Data stream. Order: create, announce buffers, register the event, start; then queue buffers
// and fetch delivered ones; stop, flush, revoke every buffer, then close.
J_EXPORT J_Status J_CALL J_DataStream_AnnounceBuffer(J_StreamHandle stream, void* data,
                                                     uint32_t size, void* private_data,
                                                     J_BufferHandle* buffer);
// Refused with J_ERR_WRONG_STATE when the buffer is already queued, being filled or delivered
// and not yet fetched: a buffer is never filled twice for one queueing.
J_EXPORT J_Status J_CALL J_DataStream_QueueBuffer(J_StreamHandle stream, J_BufferHandle buffer);
J_EXPORT J_Status J_CALL J_DataStream_FlushQueue(J_StreamHandle stream, uint32_t operation);
// Refused with J_ERR_WRONG_STATE while the buffer is queued or being filled; the out pointers
// may be null.
J_EXPORT J_Status J_CALL J_DataStream_RevokeBuffer(J_StreamHandle stream, J_BufferHandle buffer,
                                                   void** data, void** private_data);
// The SDK sets the event while delivered buffers wait to be fetched and resets it when none
// waits. The event belongs to the caller and must outlive the registration.
J_EXPORT J_Status J_CALL J_DataStream_RegisterEvent(J_StreamHandle stream, uint32_t event_type,
                                                    J_NativeEvent event, J_EventHandle* condition);
J_EXPORT J_Status J_CALL J_DataStream_UnRegisterEvent(J_StreamHandle stream, uint32_t event_type);
// image_count 0 acquires until stopped; otherwise acquisition ends after that many frames.
J_EXPORT J_Status J_CALL J_DataStream_StartAcquisition(J_StreamHandle stream, uint32_t flags,
                                                       uint64_t image_count);
J_EXPORT J_Status J_CALL J_DataStream_StopAcquisition(J_StreamHandle stream, uint32_t flags);
J_EXPORT J_Status J_CALL J_DataStream_GetBufferInfo(J_StreamHandle stream, J_BufferHandle buffer,
                                                    uint32_t item, void* value, uint32_t* size);
J_EXPORT J_Status J_CALL J_DataStream_GetStreamInfo(J_StreamHandle stream, uint32_t item,
                                                    void* value, uint32_t* size);
// Refused with J_ERR_WRONG_STATE while acquiring or while buffers are still announced.
J_EXPORT J_Status J_CALL J_DataStream_Close(J_StreamHandle stream);

// Events. J_Event_GetData takes the oldest delivered buffer: value receives its J_BufferHandle
// (pointer-sized); J_ERR_TIMEOUT when none waits.
J_EXPORT J_Status J_CALL J_Event_GetData(J_EventHandle condition, void* value, uint32_t* size);
J_EXPORT J_Status J_CALL J_Event_Close(J_EventHandle condition);

#ifdef __cplusplus
}
#endif
