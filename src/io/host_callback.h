#pragma once

#include <cstdint>

#include "host/callbacks.h"

namespace tvn::io {

// Call the host's callbacks. On 32-bit Windows the stack pointer is saved before the call and
// restored after it, so that a host function compiled for __stdcall by mistake (which removes
// its own arguments) still leaves the monitoring thread's stack sound.
void CallIOCallback(IOCallback callback, uint32_t first_context, uint32_t second_context);
void CallLineCallback(LineCallback callback, uint32_t source, uint32_t line, uint32_t level,
                      uint8_t* running, uint32_t first_user_value, uint32_t second_user_value);

}  // namespace tvn::io
