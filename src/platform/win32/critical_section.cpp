/*
 * Wraps a Windows CRITICAL_SECTION, which its owning thread may enter again, with one Leave due
 * for each Enter.
 */
#include "platform/critical_section.h"

#include <windows.h>

namespace tvn::platform {

struct CriticalSection::Impl {
    Impl() { InitializeCriticalSection(&section); }
    ~Impl() { DeleteCriticalSection(&section); }
    // An initialised CRITICAL_SECTION must not be copied or moved.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    CRITICAL_SECTION section{};
};

CriticalSection::CriticalSection() : impl_(std::make_unique<Impl>()) {}

CriticalSection::~CriticalSection() = default;

void CriticalSection::Enter() {
    EnterCriticalSection(&impl_->section);
}

void CriticalSection::Leave() {
    LeaveCriticalSection(&impl_->section);
}

}  // namespace tvn::platform
