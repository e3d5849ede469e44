#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/io_functions.h"
#include "module_test_fixture.h"
#include "platform/spin_wait.h"
#include "sdk/sim/sim_control.h"

namespace tvn::module_test {

inline constexpr std::chrono::seconds kPatience{30};

// What the host's I/O callback saw: each call's two contexts and thread.
struct HostCall {
    uint32_t first = 0;
    uint32_t second = 0;
    std::thread::id thread;
};

class HostCallLog {
public:
    void Add(const HostCall& call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(call);
        changed_.notify_all();
    }
    std::vector<HostCall> Calls() {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    size_t Count() {
        const std::lock_guard lock(mutex_);
        return calls_.size();
    }
    bool WaitForCount(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return calls_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<HostCall> calls_;
};

// The host's side of the input lines: the module loaded by path, its I/O functions found by
// name, the camera's lines driven through the simulated SDK, and every poll counted there.
class IOTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_EQ(exports_.FindAll([this](const char* name) { return module_->FindExport(name); }),
                  nullptr);
        sim::Control::SetLine("", kFirstLine, false);
        sim::Control::SetLine("", kSecondLine, false);
    }

    static constexpr const char* kFirstLine = "Line0Status";
    static constexpr const char* kSecondLine = "Line1Status";

    // Every camera's line status, as the camera's input would set it.
    static void SetLine(const char* node, bool on) { sim::Control::SetLine("", node, on); }
    static uint64_t Polls() { return sim::Control::Calls("J_Node_GetValueString"); }
    // Waits until count more polls than `since` have begun: the last of them saw the lines as
    // they were when `since` was taken.
    static bool WaitForPolls(uint64_t count, uint64_t since = Polls()) {
        return platform::SpinUntil([&] { return Polls() >= since + count; }, kPatience);
    }

    IOModuleFunctions exports_;
};

}  // namespace tvn::module_test
