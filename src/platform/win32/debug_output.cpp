#include "platform/debug_output.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/win32/wide_text.h"

namespace tvn::platform {

// Each module (the product DLL, the simulated camera SDK, a test program) holds its own copy of
// this library, but a capture must see the output of all of them. OutputDebugString reports
// every message as an exception to the process's vectored handlers before its own handler
// takes it, so a capture reads the messages of other modules there. This module's own messages
// are recorded directly, with their wide text intact (some systems pass a wide message on only
// as its narrow conversion). Under an attached debugger the debugger takes the exceptions, and
// captures see only the messages of their own module.
namespace {

// Raised by OutputDebugStringW on systems that pass wide messages on as such.
constexpr DWORD kWidePrintException = 0x4001000A;

struct CapturedLines {
    std::vector<std::string> lines;
    CapturedLines* next = nullptr;
};

// The live captures of this module, newest first, the lock that guards the list and every
// capture's lines, and the handler installed while the list is not empty. All are
// constant-initialised and trivially destructible, so a message written while statics are
// being destroyed still finds them.
constinit SRWLOCK g_captures_lock = SRWLOCK_INIT;
constinit CapturedLines* g_captures = nullptr;
constinit PVOID g_handler = nullptr;

class CapturesLock {
public:
    CapturesLock() { AcquireSRWLockExclusive(&g_captures_lock); }
    ~CapturesLock() { ReleaseSRWLockExclusive(&g_captures_lock); }
    CapturesLock(const CapturesLock&) = delete;
    CapturesLock& operator=(const CapturesLock&) = delete;
};

// Set while this module writes a message that it has recorded already.
thread_local bool t_writing_recorded = false;

// A wide message of another module that was recorded, and that the system passes on once more
// as narrow text when no debugger took it; that copy is not recorded again. It is remembered by
// a fingerprint: thread-local objects with destructors are torn down out of order when a thread
// of another module ends, so everything thread-local here stays trivially destructible.
struct NarrowCopy {
    bool pending = false;
    std::size_t length = 0;
    uint64_t hash = 0;
};
thread_local NarrowCopy t_narrow_copy_of_wide;

uint64_t Fingerprint(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

void Record(std::string_view message) {
    if (message.ends_with('\n')) message.remove_suffix(1);  // one message is one line
    const CapturesLock lock;
    for (CapturedLines* capture = g_captures; capture != nullptr; capture = capture->next) {
        capture->lines.emplace_back(message);
    }
}

// The message's text from the exception's parameters: its length with the terminating zero,
// then its address.
template <typename Char>
std::basic_string_view<Char> MessageText(const EXCEPTION_RECORD& record) {
    if (record.NumberParameters < 2 || record.ExceptionInformation[1] == 0) return {};
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the system passes the address as an integer
    const auto* text = reinterpret_cast<const Char*>(record.ExceptionInformation[1]);
    const std::size_t length = record.ExceptionInformation[0];
    return {text, length > 0 ? length - 1 : 0};
}

LONG CALLBACK CaptureDebugOutput(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (t_writing_recorded) return EXCEPTION_CONTINUE_SEARCH;
    if (record.ExceptionCode == kWidePrintException) {
        const auto text = MessageText<wchar_t>(record);
        const std::string narrow = win32::Narrow(text);
        t_narrow_copy_of_wide = {true, narrow.size(), Fingerprint(narrow)};
        Record(win32::NarrowToUtf8(text));
    } else if (record.ExceptionCode == DBG_PRINTEXCEPTION_C) {
        const auto text = MessageText<char>(record);
        const NarrowCopy& copy = t_narrow_copy_of_wide;
        if (copy.pending && text.size() == copy.length && Fingerprint(text) == copy.hash) {
            t_narrow_copy_of_wide = {};
        } else {
            Record(text);
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;  // OutputDebugString's own handler ends the exception
}

// Marks the current thread's message as recorded for as long as the system reports it.
class WritingRecorded {
public:
    WritingRecorded() { t_writing_recorded = true; }
    ~WritingRecorded() { t_writing_recorded = false; }
    WritingRecorded(const WritingRecorded&) = delete;
    WritingRecorded& operator=(const WritingRecorded&) = delete;
};

}  // namespace

void DebugOutput(std::string_view message) {
    Record(message);
    const WritingRecorded writing;
    OutputDebugStringA(std::string(message).c_str());
}

void DebugOutputWide(std::u16string_view message) {
    const std::u16string text(message);
    const std::wstring_view wide(reinterpret_cast<const wchar_t*>(text.data()), text.size());
    Record(win32::NarrowToUtf8(wide));
    const WritingRecorded writing;
    OutputDebugStringW(wide.data());
}

struct DebugCapture::Impl : CapturedLines {};

DebugCapture::DebugCapture() : impl_(std::make_unique<Impl>()) {
    const CapturesLock lock;
    if (g_captures == nullptr) g_handler = AddVectoredExceptionHandler(1, CaptureDebugOutput);
    impl_->next = g_captures;
    g_captures = impl_.get();
}

DebugCapture::~DebugCapture() {
    const CapturesLock lock;
    for (CapturedLines** link = &g_captures; *link != nullptr; link = &(*link)->next) {
        if (*link == impl_.get()) {
            *link = impl_->next;
            break;
        }
    }
    // The handler must not outlive this module's captures: the module may be unloaded.
    if (g_captures == nullptr && g_handler != nullptr) {
        RemoveVectoredExceptionHandler(g_handler);
        g_handler = nullptr;
    }
}

std::vector<std::string> DebugCapture::Lines() const {
    const CapturesLock lock;
    return impl_->lines;
}

bool DebugCapture::Contains(std::string_view line) const {
    const CapturesLock lock;
    return std::find(impl_->lines.begin(), impl_->lines.end(), line) != impl_->lines.end();
}

void DebugCapture::Clear() {
    const CapturesLock lock;
    impl_->lines.clear();
}

}  // namespace tvn::platform
