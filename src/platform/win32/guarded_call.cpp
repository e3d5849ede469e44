#include "platform/guarded_call.h"

#include <windows.h>

// A structured exception is caught at the call without compiler support for __try (MinGW has
// none): the call runs under an exception registration record of our own at the head of the
// thread's handler chain (32-bit Windows keeps that chain in the thread information block). Its
// handler unwinds the failed call's frames, takes the record off the chain and resumes the
// caller from a context captured before the call, as an __except block would. Only documented
// Win32 and NT calls are used, so any compiler for 32-bit Windows builds it.
#if !defined(_M_IX86) && !defined(__i386__)
#error "the guarded call relies on the 32-bit Windows handler chain"
#endif

namespace tvn::platform {
namespace {

struct GuardFrame {
    // First, so that the record's address, which the handler receives, is the frame's.
    EXCEPTION_REGISTRATION_RECORD record;
    CONTEXT resume;
    volatile LONG faulted;
};

using NtContinueFunction = LONG(NTAPI*)(CONTEXT* context, BOOLEAN test_alert);

NtContinueFunction NtContinueEntry() {
    static const auto entry = reinterpret_cast<NtContinueFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtContinue")));
    return entry;
}

NT_TIB* ThreadInformationBlock() {
    return reinterpret_cast<NT_TIB*>(NtCurrentTeb());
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
    frame->faulted = 1;
    NtContinueEntry()(&frame->resume, FALSE);
    return ExceptionContinueSearch;  // not reached: NtContinue does not return
}

}  // namespace

bool CallGuarded(void (*function)(void* context), void* context) noexcept {
    GuardFrame frame{};
    // The handler resumes here with `faulted` set; nothing but that flag is read on that path.
    RtlCaptureContext(&frame.resume);
    if (frame.faulted != 0) return false;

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

}  // namespace tvn::platform
