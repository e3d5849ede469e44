#pragma once

#include <cstdint>

// Host functions that the input-line monitoring calls on its own threads, and the exported I/O
// functions: both use the C calling convention (the caller removes the arguments).
#if defined(_WIN32)
#define TVN_CDECL __cdecl
#else
#define TVN_CDECL
#endif

// Called once the input condition is met, with the two contexts the host gave.
using IOCallback = void(TVN_CDECL*)(uint32_t first_context, uint32_t second_context);

// Called on every change of a monitored line. level is 0 or 1; running points at the monitor's
// running flag, which the callback may set to 0 to end the monitor.
using LineCallback = void(TVN_CDECL*)(uint32_t source, uint32_t line, uint32_t level,
                                      uint8_t* running, uint32_t first_user_value,
                                      uint32_t second_user_value);
