/*
 * Gives a host-side view of the module's exports as a table of function pointers, so that a caller
 * needs no import library. The pointers start null and are set by name lookup, which must succeed
 * before calls go through them. The table holds no reference to the module, so whoever fills it
 * has to keep the module loaded while using it.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/callbacks.h"
#include "host_support/grabber_module.h"

namespace tvn::module_test {

// The module's 25 I/O functions as a host declares them: plain C functions with 32-bit
// arguments and results, found by name.
struct IOExports {
    int32_t(TVN_CDECL* GetInputDelay)(int32_t*) = nullptr;
    int32_t(TVN_CDECL* GetInputLineCount)() = nullptr;
    // No buffer size is passed for the name, so the caller must supply room for it and its
    // terminating zero.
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
    // The two numbers are handed back as the callback's arguments, in this order.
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

    // Every function looked up; false when one is missing.
    bool Find(const host_support::GrabberModule& module);
};

}  // namespace tvn::module_test
