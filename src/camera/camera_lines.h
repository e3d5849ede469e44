#pragma once

#include <cstdint>
#include <optional>

#include "camera/camera_session.h"
#include "com/com.h"

// The camera's lines as the I/O module and the input support show them: two inputs, read from
// the boolean status nodes "Line0Status" and "Line1Status", no outputs, and fixed names and
// counts. The card's overrides of the I/O module's and the input support's line operations
// forward here.
//
// Threads:
// - `ReadInputState` runs on the I/O module's monitoring thread; `GetInputLevel` on each line
//   monitor's thread, and on a host thread when a monitor is set and through the input
//   support's table. Both may run while the host's user-interface thread changes settings and
//   while the camera is switched: each read looks its status node up into a handle and result of
//   its own and holds the shared side of the session's lock (`LockForUse`) for the look-up and
//   the read, so a switch, which replaces the handle under the exclusive side, waits for it.
// - The stored values are the host's: no monitoring thread reads them and no host interface or
//   exported function reaches them.
// - The names and counts are fixed and need no lock.
class CameraLines {
public:
    explicit CameraLines(const CameraSession& session) : session_(session) {}
    CameraLines(const CameraLines&) = delete;
    CameraLines& operator=(const CameraLines&) = delete;

    // The watched line's bit (mask 1 or 2) of the status, 0 for another mask; 1, or 0 when the
    // watched line's status node cannot be read.
    int32_t ReadInputState(uint32_t watched_line, uint32_t* state) const;
    // Line 2 reads "Line1Status", any other "Line0Status": 0 when set, 1 when clear, 2 when the
    // node cannot be read.
    int32_t GetInputLevel(uint32_t line) const;
    // Not read yet: logs that, writes 0 and returns 0.
    int32_t GetInputLineState(int32_t* state) const;

    // The I/O module's side.
    int32_t GetModuleCount() const { return 1; }
    int32_t GetModuleName(char* name) const;
    int32_t GetModuleID(int32_t* id) const;
    int32_t InitModule() const { return 1; }
    int32_t GetInputLineCount() const { return 2; }
    // Index 1: "Input 1" and mask 2; any other: "Input 0" and mask 1.
    int32_t GetInputLineInfo(int32_t index, char* name, uint32_t* line_mask) const;
    int32_t ApplyInputLine() const { return 1; }
    int32_t ApplyOutputLine() const { return 1; }
    int32_t GetOutputLineCount() const { return 0; }
    int32_t GetOutputLineInfo() const { return 0; }

    // The input support's side.
    int32_t IsInputSupportReady() const { return 1; }
    int32_t GetInputSupportName(char16_t* name) const;
    int32_t GetSourceName(char16_t* name) const;
    int32_t GetSourceCount() const { return 1; }
    int32_t OpenSource() const { return 1; }
    int32_t CloseSource() const { return 1; }
    int32_t GetLineCount() const { return 2; }
    // Index 1: line 2 and "GPIO2"; any other: line 1 and "GPIO1". The name is written only into
    // a buffer given.
    int32_t GetLineInfo(int32_t index, uint32_t* line, char16_t* name) const;

    // Two groups of three values the host may keep here.
    void GetStoredValuesA(int32_t* first, int32_t* second, int32_t* third) const;
    void SetStoredValuesA(int32_t first, int32_t second, int32_t third);
    void GetStoredValuesB(int32_t* first, int32_t* second, int32_t* third) const;
    void SetStoredValuesB(int32_t first, int32_t second, int32_t third);
    int32_t GetLevelCount() const { return 2; }
    // Index 0: "Level Low" and 0, 1: "Level High" and 1; other indexes write nothing.
    void GetLevelInfo(int32_t index, BSTR* name, int32_t* value) const;

private:
    // A boolean node's value, read as text and taken as a decimal integer (not 0: true);
    // nullopt when the node cannot be read.
    std::optional<bool> ReadBooleanNode(const char* name) const;

    const CameraSession& session_;
    // Each group in the order third, first, second.
    int32_t stored_values_a_[3] = {};
    int32_t stored_values_b_[3] = {};
};
