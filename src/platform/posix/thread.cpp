/*
 * Runs a function on a std::thread, adding a suspended start, a numeric id and a timed join.
 * Create starts Run and waits until it has published its id; Run then waits to be resumed or
 * abandoned, and sets ended when it is through. The mutex in Impl guards the flags, and one
 * condition variable announces their changes.
 */
#include "platform/thread.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/event.h"

namespace tvn::platform {

struct Thread::Impl {
    std::function<void()> body;
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t id = 0;         // published by the thread before Create returns
    bool started = false;    // the thread has published its id
    bool resumed = false;    // the body may run
    bool abandoned = false;  // destroyed while suspended: the body never runs
    bool ended = false;
    std::thread thread;

    void Run() {
        std::unique_lock lock(mutex);
        id = CurrentThreadId();
        started = true;
        changed.notify_all();
        changed.wait(lock, [this] { return resumed || abandoned; });
        const bool run = !abandoned;
        // The body runs unlocked, so Resume and Join can take the mutex meanwhile.
        lock.unlock();
        if (run) body();
        body = nullptr;  // release what the body captured before anyone sees the end
        lock.lock();
        ended = true;
        changed.notify_all();
    }
};

std::unique_ptr<Thread> Thread::Create(std::function<void()> body, Start start) {
    auto impl = std::make_unique<Impl>();
    impl->body = std::move(body);
    impl->resumed = start == Start::kRunning;
    try {
        // The raw pointer stays valid when the unique_ptr moves into the Thread, whose destructor
        // joins before Impl is freed.
        impl->thread = std::thread([raw = impl.get()] { raw->Run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    std::unique_lock lock(impl->mutex);
    impl->changed.wait(lock, [&impl] { return impl->started; });
    lock.unlock();
    return std::unique_ptr<Thread>(new Thread(std::move(impl)));
}

Thread::Thread(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Thread::~Thread() {
    {
        const std::lock_guard lock(impl_->mutex);
        if (!impl_->resumed) impl_->abandoned = true;
        impl_->changed.notify_all();
    }
    // Joined after the lock is released, because Run needs the mutex to finish.
    impl_->thread.join();
}

void Thread::Resume() {
    const std::lock_guard lock(impl_->mutex);
    impl_->resumed = true;
    impl_->changed.notify_all();
}

bool Thread::Join(uint32_t timeout_ms) {
    std::unique_lock lock(impl_->mutex);
    // Waiting on the flag leaves the std::thread joinable, so Join may be called repeatedly and
    // the destructor still joins.
    const auto ended = [this] { return impl_->ended; };
    if (timeout_ms == kInfinite) {
        impl_->changed.wait(lock, ended);
        return true;
    }
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended);
}

uint32_t Thread::id() const {
    // Needs no lock: the id is written before Create returns and not changed afterwards.
    return impl_->id;
}

uint32_t CurrentThreadId() {
    return static_cast<uint32_t>(gettid());
}

void SleepMilliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tvn::platform
