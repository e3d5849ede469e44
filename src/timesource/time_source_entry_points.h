#pragma once

#include <cstdint>

#include "host/image_header.h"

// The binary interface of a time-source plug-in: a library that exports these functions by
// name, unmangled, with the C calling convention (the caller removes the arguments). The frame
// buffer list calls only those with a type below; the others must exist (except MicroSecond and
// SetDroppedFrames) and are never called, so their signatures are the plug-in's own.

#if defined(_WIN32)
#define TVN_TIME_SOURCE_CALL __cdecl
#define TVN_TIME_SOURCE_EXPORT extern "C" __declspec(dllexport)
#else
#define TVN_TIME_SOURCE_CALL
#define TVN_TIME_SOURCE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace tvn::timesource {

// Non-zero when the plug-in is ready; called after every load.
using InitializeFunction = uint8_t(TVN_TIME_SOURCE_CALL*)();
// Uninitialize (acquisition stops), ClearEvents (acquisition starts).
using NotifyFunction = void(TVN_TIME_SOURCE_CALL*)();
// Reworks one image's time record, after the timebase has stamped it; any result is ignored.
using ProcessImageDataFunction = void(TVN_TIME_SOURCE_CALL*)(ImageHeader* header);
// Passed to the host unchanged.
using GetSynchronizationStatusFunction = int32_t(TVN_TIME_SOURCE_CALL*)();
// IsGPSSupported, StopReadingGPSData: 0 or non-zero.
using ByteQueryFunction = uint8_t(TVN_TIME_SOURCE_CALL*)();
// The host's value, passed through, and its flag reduced to 0 or 1.
using GetGPSDataFunction = void(TVN_TIME_SOURCE_CALL*)(int32_t value, uint8_t flag);
// Optional, called after a load and before Initialize when the plug-in has it: the host's
// registry base path (below HKEY_CURRENT_USER, ANSI code page), where a plug-in may keep its
// own settings.
using SetRegistryBasePathFunction = void(TVN_TIME_SOURCE_CALL*)(const char* path);
// An entry point that is looked up but never called.
using UncalledFunction = void(TVN_TIME_SOURCE_CALL*)();

}  // namespace tvn::timesource
