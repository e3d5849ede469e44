#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tvn::platform {

// An operating-system thread running one function. The destructor waits for the thread
// to end (it never detaches), so the function must be able to finish. A thread destroyed while
// still suspended never runs its function.
class Thread {
public:
    enum class Start { kRunning, kSuspended };

    // Starts a thread; nullptr when the system cannot create one.
    static std::unique_ptr<Thread> Create(std::function<void()> body,
                                          Start start = Start::kRunning);

    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Lets a suspended thread run; does nothing for a running one.
    void Resume();
    // Waits at most timeout_ms (or kInfinite) for the thread to end; true when it has ended.
    bool Join(uint32_t timeout_ms);
    uint32_t id() const;

private:
    struct Impl;
    explicit Thread(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

uint32_t CurrentThreadId();
void SleepMilliseconds(uint32_t milliseconds);

}  // namespace tvn::platform
