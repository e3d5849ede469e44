#include "platform/thread.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"

namespace tvn::platform {

struct Thread::Impl {
    std::function<void()> body;
    win32::UniqueHandle handle;
    DWORD id = 0;
};

namespace {

DWORD WINAPI RunThreadBody(LPVOID parameter) {
    // The Impl outlives the thread: ~Thread waits for the thread before it is destroyed.
    static_cast<std::function<void()>*>(parameter)->operator()();
    return 0;
}

}  // namespace

std::unique_ptr<Thread> Thread::Create(std::function<void()> body, Start start) {
    auto impl = std::make_unique<Impl>();
    impl->body = std::move(body);
    // Every thread starts suspended, so that it runs only once its Impl is complete.
    impl->handle = win32::UniqueHandle(
        CreateThread(nullptr, 0, RunThreadBody, &impl->body, CREATE_SUSPENDED, &impl->id));
    if (!impl->handle.valid()) return nullptr;
    std::unique_ptr<Thread> thread(new Thread(std::move(impl)));
    if (start == Start::kRunning) thread->Resume();
    return thread;
}

Thread::Thread(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Thread::~Thread() {
    // A thread that was never resumed would keep the wait below from ever returning.
    Resume();
    WaitForSingleObject(impl_->handle.get(), INFINITE);
}

void Thread::Resume() {
    // Only this class suspends the thread, and only once, so one resume lets it run; a
    // further resume of a running thread changes nothing.
    ResumeThread(impl_->handle.get());
}

bool Thread::Join(uint32_t timeout_ms) {
    return WaitForSingleObject(impl_->handle.get(), timeout_ms) == WAIT_OBJECT_0;
}

uint32_t Thread::id() const {
    return impl_->id;
}

uint32_t CurrentThreadId() {
    return GetCurrentThreadId();
}

void SleepMilliseconds(uint32_t milliseconds) {
    Sleep(milliseconds);
}

}  // namespace tvn::platform
