#include "platform/debug_output.h"

#include <windows.h>

#include <algorithm>

#include "platform/text.h"

namespace tvn::platform {

namespace {

struct CapturedLines {
    std::vector<std::string> lines;
    CapturedLines* next = nullptr;
};

// The live captures, newest first, and the lock that guards the list and every capture's
// lines. Both are constant-initialised and trivially destructible, so a message written while
// statics are being destroyed still finds them.
constinit SRWLOCK g_captures_lock = SRWLOCK_INIT;
constinit CapturedLines* g_captures = nullptr;

class CapturesLock {
public:
    CapturesLock() { AcquireSRWLockExclusive(&g_captures_lock); }
    ~CapturesLock() { ReleaseSRWLockExclusive(&g_captures_lock); }
    CapturesLock(const CapturesLock&) = delete;
    CapturesLock& operator=(const CapturesLock&) = delete;
};

void Record(std::string_view message) {
    const CapturesLock lock;
    for (CapturedLines* capture = g_captures; capture != nullptr; capture = capture->next) {
        capture->lines.emplace_back(message);
    }
}

}  // namespace

struct DebugCapture::Impl : CapturedLines {};

void DebugOutput(std::string_view message) {
    const std::string text(message);
    OutputDebugStringA(text.c_str());
    Record(message);
}

void DebugOutputWide(std::u16string_view message) {
    const std::u16string text(message);
    OutputDebugStringW(reinterpret_cast<const wchar_t*>(text.c_str()));
    Record(Utf16ToUtf8(message));
}

DebugCapture::DebugCapture() : impl_(std::make_unique<Impl>()) {
    const CapturesLock lock;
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
