#pragma once

// The control interface of the simulated camera SDK, for tests and tools. It is exported by the
// same library as the J_* functions, as plain C functions with the platform's default calling
// convention (undecorated names), so that a separate process or a script can use it too. A thin
// C++ wrapper follows at the end.
//
// The simulation is one world per process, shared by every factory, like a real SDK's driver.
// Cameras are addressed by any of their camera IDs; a null or empty camera ID means every
// camera. Every function returns a J_Status (J_OK or a J_ERR_* code of jai_factory.h).

#include <stdint.h>

#include "sdk/jai_factory.h"

#if defined(_WIN32)
#if defined(JAI_FACTORY_BUILDING)
#define TVN_SIM_EXPORT __declspec(dllexport)
#else
#define TVN_SIM_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define TVN_SIM_EXPORT __attribute__((visibility("default")))
#else
#define TVN_SIM_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Worlds. Loading replaces the world at once; handles of the old world become invalid, except
// that cameras and streams already open keep running on the old cameras until closed. A text or
// file that is malformed or invalid gives one debug message naming the source, the place and the
// fault, leaves a world without cameras and returns J_ERR_INVALID_PARAMETER.
TVN_SIM_EXPORT J_Status TvnSim_LoadWorldJson(const char* json_text);
TVN_SIM_EXPORT J_Status TvnSim_LoadWorldFile(const char* path);
// The built-in world of two cameras; also clears failures, call counts and delivery settings.
TVN_SIM_EXPORT J_Status TvnSim_ResetWorld(void);

// Node values, written past the access mode (as the camera itself changes them) but still
// within the node's range and kind. Booleans and enumerations take integers; text works for
// every value node (an entry name for enumerations).
TVN_SIM_EXPORT J_Status TvnSim_SetNodeInt(const char* camera_id, const char* node, int64_t value);
TVN_SIM_EXPORT J_Status TvnSim_SetNodeDouble(const char* camera_id, const char* node, double value);
TVN_SIM_EXPORT J_Status TvnSim_SetNodeString(const char* camera_id, const char* node,
                                             const char* value);
// Read back; camera_id must name one camera. Text follows the in/out size rule of the J_* calls.
TVN_SIM_EXPORT J_Status TvnSim_GetNodeInt(const char* camera_id, const char* node, int64_t* value);
TVN_SIM_EXPORT J_Status TvnSim_GetNodeDouble(const char* camera_id, const char* node,
                                             double* value);
TVN_SIM_EXPORT J_Status TvnSim_GetNodeString(const char* camera_id, const char* node, char* buffer,
                                             uint32_t* size);
// Access modes (J_ACCESS_*) of a node, or of one entry (by its symbolic name) of an enumeration.
TVN_SIM_EXPORT J_Status TvnSim_SetAccessMode(const char* camera_id, const char* node,
                                             uint32_t access_mode);
TVN_SIM_EXPORT J_Status TvnSim_SetEntryAccessMode(const char* camera_id, const char* node,
                                                  const char* entry, uint32_t access_mode);

// Line status nodes (any boolean node). A pattern is a text of '0' and '1' steps, each lasting
// step_ms, repeated from the moment it is set; the node reads the step of the current time. A
// plain value (TvnSim_SetNodeInt) or an empty pattern ends the pattern.
TVN_SIM_EXPORT J_Status TvnSim_SetLinePattern(const char* camera_id, const char* node,
                                              const char* pattern, uint32_t step_ms);

// Failures: the next calls of the named J_* function (e.g. "J_Node_GetValueInt64") return
// status instead of running. count: how many calls fail (TVN_SIM_ALWAYS for every call). With
// camera_id, only calls that concern that camera fail; with node, only calls about the node of
// that name (calls made with a node handle, and by-name lookups of that name). Rules add up;
// the oldest matching rule with calls left is used.
#define TVN_SIM_ALWAYS (-1)
TVN_SIM_EXPORT J_Status TvnSim_InjectFailure(const char* function, J_Status status, int32_t count,
                                             const char* camera_id, const char* node);
TVN_SIM_EXPORT J_Status TvnSim_ClearFailures(void);

// Call counts per J_* function since the last reset (failed and injected calls included).
TVN_SIM_EXPORT uint64_t TvnSim_GetCallCount(const char* function);
TVN_SIM_EXPORT J_Status TvnSim_ResetCallCounts(void);

// Handles open now, of one kind: factories, cameras, streams or event conditions (those made by
// J_DataStream_RegisterEvent and not yet closed with J_Event_Close).
#define TVN_SIM_FACTORIES 0u
#define TVN_SIM_CAMERAS 1u
#define TVN_SIM_STREAMS 2u
#define TVN_SIM_EVENTS 3u
TVN_SIM_EXPORT J_Status TvnSim_GetOpenHandles(uint32_t kind, uint64_t* count);

// Delivery. Every setting applies to all streams of the process.
// The next two frames fill the second queued buffer first, then the first.
TVN_SIM_EXPORT J_Status TvnSim_SwapNextTwo(void);
// While paused the camera produces no frames (none are lost); TvnSim_StepFrames lets exactly
// count more frames be produced while paused.
TVN_SIM_EXPORT J_Status TvnSim_PauseDelivery(void);
TVN_SIM_EXPORT J_Status TvnSim_ResumeDelivery(void);
TVN_SIM_EXPORT J_Status TvnSim_StepFrames(uint32_t count);
// Free run: frames as fast as buffers are queued, no frame is ever lost; otherwise frames come
// at the camera's AcquisitionFrameRateRaw and are lost when no buffer is queued.
TVN_SIM_EXPORT J_Status TvnSim_SetFreeRun(int32_t enabled);
// Paced: streams started from now on make frames at frames_per_second (up to 1,000,000) in
// place of the camera's frame rate, lost when no buffer is queued; 0 goes back to the camera's.
TVN_SIM_EXPORT J_Status TvnSim_SetPacedRate(double frames_per_second);
// The processor time, in seconds, of the acquisition threads that have ended (each stream's
// runs from J_DataStream_StartAcquisition to J_DataStream_StopAcquisition): the camera's work.
TVN_SIM_EXPORT J_Status TvnSim_GetAcquisitionCpuSeconds(double* seconds);
// Minimal fill: only the frame counter is written into the image, not the test pattern.
TVN_SIM_EXPORT J_Status TvnSim_SetMinimalFill(int32_t enabled);
// LTC time code in the first four bytes of every image, at frames_per_second (0 switches off).
TVN_SIM_EXPORT J_Status TvnSim_SetTimeCode(const char* camera_id, uint32_t frames_per_second);

#ifdef __cplusplus
}

#include <cstdint>
#include <string>
#include <vector>

namespace tvn::sim {

// Where every image carries its frame counter: the 8 bytes at this offset, little-endian.
inline constexpr uint32_t kFrameCounterOffset = 8;
// Where an image in minimal-fill mode carries the moment it was completed: the 8 bytes at this
// offset, platform::PerformanceCounter() of the camera's process in the machine's byte order.
// A host in the same process measures its delivery latency by it.
inline constexpr uint32_t kCompletedAtOffset = 16;

// The convenience wrapper: the same calls with C++ types. Status results are returned as they
// are; GetNode* return the value or a default when it cannot be read.
struct Control {
    static J_Status LoadJson(const std::string& text) { return TvnSim_LoadWorldJson(text.c_str()); }
    static J_Status LoadFile(const std::string& path) { return TvnSim_LoadWorldFile(path.c_str()); }
    static J_Status Reset() { return TvnSim_ResetWorld(); }

    static J_Status SetInt(const std::string& camera, const std::string& node, int64_t value) {
        return TvnSim_SetNodeInt(camera.c_str(), node.c_str(), value);
    }
    static J_Status SetDouble(const std::string& camera, const std::string& node, double value) {
        return TvnSim_SetNodeDouble(camera.c_str(), node.c_str(), value);
    }
    static J_Status SetString(const std::string& camera, const std::string& node,
                              const std::string& value) {
        return TvnSim_SetNodeString(camera.c_str(), node.c_str(), value.c_str());
    }
    static int64_t GetInt(const std::string& camera, const std::string& node) {
        int64_t value = 0;
        TvnSim_GetNodeInt(camera.c_str(), node.c_str(), &value);
        return value;
    }
    static double GetDouble(const std::string& camera, const std::string& node) {
        double value = 0.0;
        TvnSim_GetNodeDouble(camera.c_str(), node.c_str(), &value);
        return value;
    }
    static std::string GetString(const std::string& camera, const std::string& node) {
        uint32_t size = 0;
        if (TvnSim_GetNodeString(camera.c_str(), node.c_str(), nullptr, &size) !=
                J_ERR_BUFFER_TOO_SMALL ||
            size == 0) {
            return {};
        }
        std::vector<char> buffer(size);
        if (TvnSim_GetNodeString(camera.c_str(), node.c_str(), buffer.data(), &size) != J_OK) {
            return {};
        }
        return std::string(buffer.data());
    }
    static J_Status SetAccessMode(const std::string& camera, const std::string& node,
                                  uint32_t mode) {
        return TvnSim_SetAccessMode(camera.c_str(), node.c_str(), mode);
    }
    static J_Status SetEntryAccessMode(const std::string& camera, const std::string& node,
                                       const std::string& entry, uint32_t mode) {
        return TvnSim_SetEntryAccessMode(camera.c_str(), node.c_str(), entry.c_str(), mode);
    }
    static J_Status SetLine(const std::string& camera, const std::string& node, bool on) {
        return TvnSim_SetNodeInt(camera.c_str(), node.c_str(), on ? 1 : 0);
    }
    static J_Status SetLinePattern(const std::string& camera, const std::string& node,
                                   const std::string& pattern, uint32_t step_ms) {
        return TvnSim_SetLinePattern(camera.c_str(), node.c_str(), pattern.c_str(), step_ms);
    }

    // Empty camera or node: no restriction.
    static J_Status Fail(const std::string& function, J_Status status, int32_t count = 1,
                         const std::string& camera = {}, const std::string& node = {}) {
        return TvnSim_InjectFailure(function.c_str(), status, count,
                                    camera.empty() ? nullptr : camera.c_str(),
                                    node.empty() ? nullptr : node.c_str());
    }
    static J_Status FailAlways(const std::string& function, J_Status status,
                               const std::string& camera = {}, const std::string& node = {}) {
        return Fail(function, status, TVN_SIM_ALWAYS, camera, node);
    }
    static J_Status ClearFailures() { return TvnSim_ClearFailures(); }
    static uint64_t Calls(const std::string& function) {
        return TvnSim_GetCallCount(function.c_str());
    }
    static J_Status ResetCalls() { return TvnSim_ResetCallCounts(); }

    static uint64_t OpenHandles(uint32_t kind) {
        uint64_t count = 0;
        TvnSim_GetOpenHandles(kind, &count);
        return count;
    }

    static J_Status SwapNextTwo() { return TvnSim_SwapNextTwo(); }
    static J_Status Pause() { return TvnSim_PauseDelivery(); }
    static J_Status Resume() { return TvnSim_ResumeDelivery(); }
    static J_Status Step(uint32_t frames) { return TvnSim_StepFrames(frames); }
    static J_Status FreeRun(bool on) { return TvnSim_SetFreeRun(on ? 1 : 0); }
    static J_Status MinimalFill(bool on) { return TvnSim_SetMinimalFill(on ? 1 : 0); }
    static J_Status PacedRate(double frames_per_second) {
        return TvnSim_SetPacedRate(frames_per_second);
    }
    static double AcquisitionCpuSeconds() {
        double seconds = 0.0;
        TvnSim_GetAcquisitionCpuSeconds(&seconds);
        return seconds;
    }
    static J_Status TimeCode(const std::string& camera, uint32_t frames_per_second) {
        return TvnSim_SetTimeCode(camera.c_str(), frames_per_second);
    }
};

// Puts the built-in world back when a test scope ends, whatever the test changed.
class ScopedWorld {
public:
    ScopedWorld() { TvnSim_ResetWorld(); }
    ~ScopedWorld() { TvnSim_ResetWorld(); }
    ScopedWorld(const ScopedWorld&) = delete;
    ScopedWorld& operator=(const ScopedWorld&) = delete;
};

// The camera IDs of the built-in world: the first camera is listed twice (two drivers).
inline constexpr const char* kDefaultCameraA = "GigE::FD::00-0C-DF-04-A1-B2";
inline constexpr const char* kDefaultCameraAAlias = "GigE::SD::00-0C-DF-04-A1-B2";
inline constexpr const char* kDefaultCameraB = "GigE::FD::00-0C-DF-05-C3-D4";

}  // namespace tvn::sim

#endif
