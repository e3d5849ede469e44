#include "platform/guarded_call.h"

#include <windows.h>

#include <cstddef>

// With Microsoft's compiler the call runs in a __try block. MinGW has no __try: there the call
// runs under an exception registration record of our own at the head of the thread's handler
// chain (32-bit Windows keeps that chain in the thread information block). Its handler unwinds
// the failed call's frames, takes the record off the chain and jumps back into CallGuarded with
// the compiler's own non-local jump (__builtin_setjmp / __builtin_longjmp), which restores the
// frame exactly as the compiler laid it out; the C library's longjmp would run its own unwinding
// over the chain. This is the one place of the system that needs a compiler's builtin.
#if !defined(_M_IX86) && !defined(__i386__)
#error "the guarded call relies on the 32-bit Windows handler chain"
#endif

namespace tvn::platform {

#if defined(_MSC_VER)

bool CallGuarded(void (*function)(void* context), void* context) noexcept {
    __try {
        function(context);
        return true;
    } __except (EXCEPTION_EXECUTE_HANDLER) {
        return false;
    }
}

#else

namespace {

struct GuardFrame {
    // First, so that the record's address, which the handler receives, is the frame's.
    EXCEPTION_REGISTRATION_RECORD record;
    void* resume[5];  // the jump buffer of __builtin_setjmp
};

// The block's own address, read where NtCurrentTeb reads it (FS segment, NT_TIB::Self). The
// offset goes through a volatile: GCC 12 takes NtCurrentTeb's constant offset for a pointer to
// an object of size 0 and reports an out-of-bounds read (-Warray-bounds).
NT_TIB* ThreadInformationBlock() {
    static volatile DWORD self_offset = offsetof(NT_TIB, Self);
    return reinterpret_cast<NT_TIB*>(__readfsdword(self_offset));
}

EXCEPTION_DISPOSITION NTAPI GuardHandler(EXCEPTION_RECORD* exception, void* establisher,
                                         CONTEXT* /*context*/, void* /*dispatcher*/) {
    if ((exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) {
        return ExceptionContinueSearch;
    }
    auto* frame = static_cast<GuardFrame*>(establisher);
    // Runs the cleanups of the frames above ours; returns with our record at the chain's head.
    RtlUnwind(establisher, nullptr, exception, nullptr);
    ThreadInformationBlock()->ExceptionList = frame->record.Next;
    __builtin_longjmp(frame->resume, 1);
}

}  // namespace

bool CallGuarded(void (*function)(void* context), void* context) noexcept {
    GuardFrame frame{};
    if (__builtin_setjmp(frame.resume) != 0) return false;  // back from the handler

    NT_TIB* tib = ThreadInformationBlock();
    frame.record.Next = tib->ExceptionList;
    frame.record.Handler = &GuardHandler;
    tib->ExceptionList = &frame.record;
    bool returned = true;
    try {
        function(context);
    } catch (...) {  // a C++ exception of this module's own runtime
        returned = false;
    }
    tib->ExceptionList = frame.record.Next;
    return returned;
}

#endif

}  // namespace tvn::platform
