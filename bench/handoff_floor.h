// The floor under any hand-off between two threads on this machine: two threads that pass a
// turn back and forth through a bare futex each, sleeping every time. Quoted beside a
// benchmark's figures, since on a shared virtual machine one sleep and wake-up costs what it
// costs there, whatever the code around it does.

#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/clock.h"

namespace tvn::bench {

struct HandOffFloor {
    double cpu_us = 0;   // processor time of both threads per hand-off
    double wall_us = 0;  // time from one thread's wake-up call to the other one running
};

inline HandOffFloor MeasureHandOffFloor(int hand_offs = 20'000) {
    // The turn: even for the first thread, odd for the second; each sleeps on it while it is
    // the other's.
    std::atomic<uint32_t> turn{0};
    const auto futex = [&turn](int op, uint32_t value) {
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&turn), op, value, nullptr, nullptr, 0);
    };
    const auto play = [&](uint32_t parity) {
        for (uint32_t mine = parity; mine < static_cast<uint32_t>(hand_offs); mine += 2) {
            for (uint32_t seen = turn.load(); seen != mine; seen = turn.load()) {
                futex(FUTEX_WAIT_PRIVATE, seen);
            }
            turn.store(mine + 1);
            futex(FUTEX_WAKE_PRIVATE, 1);
        }
    };
    const double cpu_before = platform::ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::thread second(play, 1U);
    play(0);
    second.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = platform::ProcessCpuSeconds() - cpu_before;
    return {cpu * 1e6 / hand_offs, wall * 1e6 / hand_offs};
}

}  // namespace tvn::bench
