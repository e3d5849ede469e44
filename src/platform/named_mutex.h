#pragma once

#include <memory>
#include <string>

namespace tvn::platform {

// A mutex shared by every process that opens the same name (a Win32 named mutex; a lock file
// on POSIX). A holder that dies releases it. Names are prefixed with TVN_OBJECT_NAMESPACE.
class NamedMutex {
public:
    // nullptr when the system refuses.
    static std::unique_ptr<NamedMutex> Open(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Blocks until this process holds the mutex; false when the wait failed.
    bool Lock();
    void Unlock();

private:
    struct Impl;
    explicit NamedMutex(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Holds a named mutex for the lifetime of the guard (when Lock succeeded).
class NamedMutexLock {
public:
    explicit NamedMutexLock(NamedMutex& mutex) : mutex_(mutex), held_(mutex.Lock()) {}
    ~NamedMutexLock() {
        if (held_) mutex_.Unlock();
    }
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;
    bool held() const { return held_; }

private:
    NamedMutex& mutex_;
    bool held_;
};

}  // namespace tvn::platform
