#include "platform/thread.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/unique_handle.h"

namespace tvn::platform {

struct Thread::Impl {
    std::function<void()> body;
    std::atomic<bool> released{false};  // the thread was let run, by Resume or by ~Thread
    std::atomic<bool> run_body{false};  // set by Resume only
    win32::UniqueHandle handle;
    DWORD id = 0;

    // The Impl outlives the thread: ~Thread waits for the thread before it is destroyed.
    static DWORD WINAPI Run(LPVOID parameter) {
        auto& impl = *static_cast<Impl*>(parameter);
        if (impl.run_body.load()) impl.body();
        impl.body = nullptr;  // release what the body captured before anyone sees the end
        return 0;
    }
};

std::unique_ptr<Thread> Thread::Create(std::function<void()> body, Start start) {
    auto impl = std::make_unique<Impl>();
    impl->body = std::move(body);
    // Every thread starts suspended, so that it runs only once its Impl is complete.
    impl->handle = win32::UniqueHandle(
        CreateThread(nullptr, 0, &Impl::Run, impl.get(), CREATE_SUSPENDED, &impl->id));
    if (!impl->handle.valid()) return nullptr;
    std::unique_ptr<Thread> thread(new Thread(std::move(impl)));
    if (start == Start::kRunning) thread->Resume();
    return thread;
}

Thread::Thread(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Thread::~Thread() {
    // A thread destroyed while suspended ends without running its body; it must still be let
    // run, or the wait below would never return.
    if (!impl_->released.exchange(true)) ResumeThread(impl_->handle.get());
    WaitForSingleObject(impl_->handle.get(), INFINITE);
}

void Thread::Resume() {
    // The thread was suspended once, at its creation: one resume lets it run.
    if (impl_->released.exchange(true)) return;
    impl_->run_body.store(true);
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
