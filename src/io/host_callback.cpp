/*
 * Calls a host callback through an assembly helper that guards the stack pointer on 32-bit
 * Windows, and directly elsewhere. Neither function tests the callback for null, so the caller
 * must.
 */
#include "io/host_callback.h"

#if defined(_WIN32) && !defined(_WIN64)
// The calls through a frame that restores the stack pointer from its frame pointer
// (host_callback_i686.S).
extern "C" void TVN_CDECL tvn_call_io_callback(IOCallback callback, uint32_t first_context,
                                               uint32_t second_context);
// C linkage, here and above, keeps the C++ parameter types out of the symbol name, so an assembly
// label can match it.
extern "C" void TVN_CDECL tvn_call_line_callback(LineCallback callback, uint32_t source,
                                                 uint32_t line, uint32_t level, uint8_t* running,
                                                 uint32_t first_user_value,
                                                 uint32_t second_user_value);
#define TVN_GUARDED_HOST_CALLS 1
#endif

namespace tvn::io {

void CallIOCallback(IOCallback callback, uint32_t first_context, uint32_t second_context) {
#if defined(TVN_GUARDED_HOST_CALLS)
    tvn_call_io_callback(callback, first_context, second_context);
#else
    // 64-bit Windows has one convention for __cdecl and __stdcall, with the caller cleaning the
    // stack, so there is nothing to restore.
    callback(first_context, second_context);
#endif
}

void CallLineCallback(LineCallback callback, uint32_t source, uint32_t line, uint32_t level,
                      uint8_t* running, uint32_t first_user_value, uint32_t second_user_value) {
#if defined(TVN_GUARDED_HOST_CALLS)
    tvn_call_line_callback(callback, source, line, level, running, first_user_value,
                           second_user_value);
#else
    callback(source, line, level, running, first_user_value, second_user_value);
#endif
}

}  // namespace tvn::io
