#pragma once

#include <atomic>
#include <cstdint>

namespace tvn::sim {

// How the process's streams deliver frames; set through the control interface. Streams read
// these on every frame and are woken whenever one changes.
struct Delivery {
    std::atomic<bool> free_run{false};
    std::atomic<bool> minimal_fill{false};
    std::atomic<bool> paused{false};
    std::atomic<uint32_t> step_credits{0};  // frames still allowed while paused
    std::atomic<bool> swap_pending{false};  // the next frame fills the second queued buffer
    // Frames per second in place of the camera's frame rate, taken at the start; 0 for none.
    std::atomic<double> paced_rate{0.0};
    // Processor time of the acquisition threads that have ended: the camera's own work, which a
    // benchmark of the host side leaves out.
    std::atomic<double> acquisition_cpu_seconds{0.0};

    void AddAcquisitionCpu(double seconds) {
        double total = acquisition_cpu_seconds.load();
        while (!acquisition_cpu_seconds.compare_exchange_weak(total, total + seconds)) {
        }
    }

    // Takes one frame of the credit granted while paused; false when none is left.
    bool TakeCredit() {
        uint32_t credits = step_credits.load();
        while (credits != 0) {
            if (step_credits.compare_exchange_weak(credits, credits - 1)) return true;
        }
        return false;
    }

    void Reset() {
        free_run = false;
        minimal_fill = false;
        paused = false;
        step_credits = 0;
        swap_pending = false;
        paced_rate = 0.0;
    }
};

}  // namespace tvn::sim
