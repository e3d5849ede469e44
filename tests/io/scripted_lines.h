#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/spin_wait.h"

namespace tvn::io::test {

// Long enough for any thread of a loaded machine to get its turn; a wait that takes this long
// has failed.
inline constexpr std::chrono::seconds kPatience{30};

// What the monitoring threads read, decided by the test. Each read takes the next value of the
// script and blocks while there is none, so the test knows where the thread is; a held value
// answers every read from then on without blocking.
template <typename Value>
class Script {
public:
    void Push(Value value) {
        const std::lock_guard lock(mutex_);
        queue_.push_back(value);
        changed_.notify_all();
    }
    // Every read from now on answers value at once.
    void Hold(Value value) {
        const std::lock_guard lock(mutex_);
        held_ = value;
        changed_.notify_all();
    }

    // The reading thread's side.
    Value Next() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !queue_.empty() || held_.has_value(); });
        --waiting_;
        Value value{};
        if (!queue_.empty()) {
            value = queue_.front();
            queue_.pop_front();
        } else {
            value = *held_;
        }
        ++reads_;
        changed_.notify_all();
        return value;
    }

    // Waits until count reads have been answered; false after kPatience.
    bool WaitForReads(uint64_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return reads_ >= count; });
    }
    // Waits until a thread is blocked in a read with nothing to answer.
    bool WaitForBlockedRead() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience,
                                 [&] { return waiting_ > 0 && queue_.empty() && !held_; });
    }
    uint64_t reads() {
        const std::lock_guard lock(mutex_);
        return reads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Value> queue_;
    std::optional<Value> held_;
    uint64_t reads_ = 0;
    int waiting_ = 0;
};

// Something that happens once on another thread: set there, waited for here.
class Latch {
public:
    void Set() {
        const std::lock_guard lock(mutex_);
        set_ = true;
        changed_.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [this] { return set_; });
    }
    bool IsSet() {
        const std::lock_guard lock(mutex_);
        return set_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

// Waits until the debug output shows the line; false after kPatience.
inline bool WaitForLine(const platform::DebugCapture& capture, const std::string& line) {
    return platform::SpinUntil([&] { return capture.Contains(line); }, kPatience);
}

inline size_t CountLines(const platform::DebugCapture& capture, const std::string& line) {
    size_t count = 0;
    for (const auto& written : capture.Lines()) count += written == line ? 1 : 0;
    return count;
}

}  // namespace tvn::io::test
