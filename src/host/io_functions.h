/*
 * Holds typed pointers to the I/O functions a host imports and fills them by name through a lookup
 * that the caller supplies. FindAll goes through the whole table even after a miss, so afterwards
 * a null member marks a function the module lacks. A host calls it first and, when it returns a
 * name, must test a member before calling through it.
 */
#pragma once

#include <cstdint>
#include <cstring>

#include "host/callbacks.h"

// The module's exported I/O functions as a host declares them: plain C functions with 32-bit
// arguments and results (the C calling convention), found in the module by name.
struct IOModuleFunctions {
    int32_t(TVN_CDECL* GetInputDelay)(int32_t*) = nullptr;
    int32_t(TVN_CDECL* GetInputLineCount)() = nullptr;
    // No length goes with the char buffer: the caller has to provide enough room for the name.
    int32_t(TVN_CDECL* GetInputLineInfo)(int32_t, char*, uint32_t*) = nullptr;
    int32_t(TVN_CDECL* GetModuleCount)() = nullptr;
    int32_t(TVN_CDECL* GetModuleID)(int32_t*) = nullptr;
    int32_t(TVN_CDECL* GetModuleName)(char*) = nullptr;
    int32_t(TVN_CDECL* GetOutputLineCount)() = nullptr;
    int32_t(TVN_CDECL* GetOutputLineInfo)(int32_t, int32_t, int32_t) = nullptr;
    int32_t(TVN_CDECL* GetStartInputCondition)(int32_t*) = nullptr;
    int32_t(TVN_CDECL* GetStartInputLine)(uint32_t*) = nullptr;
    int32_t(TVN_CDECL* GetStopInputCondition)(int32_t*) = nullptr;
    int32_t(TVN_CDECL* GetStopInputLine)(uint32_t*) = nullptr;
    int32_t(TVN_CDECL* InitModule)(int32_t) = nullptr;
    int32_t(TVN_CDECL* IsModulePresent)() = nullptr;
    int32_t(TVN_CDECL* SetIOCallback)(IOCallback, uint32_t, uint32_t) = nullptr;
    int32_t(TVN_CDECL* SetInputCondition)(int32_t) = nullptr;
    int32_t(TVN_CDECL* SetInputDelay)(int32_t) = nullptr;
    int32_t(TVN_CDECL* SetInputLine)(uint32_t) = nullptr;
    int32_t(TVN_CDECL* SetOutputLine)(uint32_t) = nullptr;
    int32_t(TVN_CDECL* SetStartInputCondition)(int32_t) = nullptr;
    int32_t(TVN_CDECL* SetStartInputLine)(uint32_t) = nullptr;
    int32_t(TVN_CDECL* SetStopInputCondition)(int32_t) = nullptr;
    int32_t(TVN_CDECL* SetStopInputLine)(uint32_t) = nullptr;
    int32_t(TVN_CDECL* StartMonitoring)() = nullptr;
    int32_t(TVN_CDECL* StopMonitoring)() = nullptr;

    // Looks every function up with find (name -> address, nullptr when missing); the name of
    // the first one missing, or nullptr when all were found.
    template <typename Find>
    const char* FindAll(Find find) {
        const char* missing = nullptr;
        // function is a reference to the member itself, so one lambda fills pointers of different
        // signatures.
        const auto one = [&](const char* name, auto& function) {
            // The result of find must convert to void* implicitly; a Windows FARPROC needs a cast
            // inside find.
            void* const address = find(name);
            // Only the first miss is kept: with GetModuleID and InitModule both absent, the result
            // is "GetModuleID".
            if (address == nullptr && missing == nullptr) missing = name;
            static_assert(sizeof function == sizeof address);
            // Copies the bits, since C++ supports a cast from void* to a function pointer only
            // conditionally; the size check keeps the copy exact. A miss copies null over whatever
            // the member held before.
            std::memcpy(&function, &address, sizeof function);
        };
        one("GetInputDelay", GetInputDelay);
        one("GetInputLineCount", GetInputLineCount);
        one("GetInputLineInfo", GetInputLineInfo);
        one("GetModuleCount", GetModuleCount);
        one("GetModuleID", GetModuleID);
        one("GetModuleName", GetModuleName);
        one("GetOutputLineCount", GetOutputLineCount);
        one("GetOutputLineInfo", GetOutputLineInfo);
        one("GetStartInputCondition", GetStartInputCondition);
        one("GetStartInputLine", GetStartInputLine);
        one("GetStopInputCondition", GetStopInputCondition);
        one("GetStopInputLine", GetStopInputLine);
        one("InitModule", InitModule);
        one("IsModulePresent", IsModulePresent);
        one("SetIOCallback", SetIOCallback);
        one("SetInputCondition", SetInputCondition);
        one("SetInputDelay", SetInputDelay);
        one("SetInputLine", SetInputLine);
        one("SetOutputLine", SetOutputLine);
        one("SetStartInputCondition", SetStartInputCondition);
        one("SetStartInputLine", SetStartInputLine);
        one("SetStopInputCondition", SetStopInputCondition);
        one("SetStopInputLine", SetStopInputLine);
        one("StartMonitoring", StartMonitoring);
        one("StopMonitoring", StopMonitoring);
        // Points to a string literal, so it stays valid after the call.
        return missing;
    }
};
