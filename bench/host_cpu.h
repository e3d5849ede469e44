// The processor time of the host side of a benchmark: the whole process's less the simulated
// camera's acquisition threads; and the process's context switches.

#pragma once

#include <sys/resource.h>

#include <cstdint>

#include "platform/clock.h"
#include "sdk/sim/sim_control.h"

namespace tvn::bench {

// Measures over the scope's life; the camera's thread must have ended when it is read.
class HostCpu {
public:
    HostCpu()
        : process_(platform::ProcessCpuSeconds()),
          camera_(sim::Control::AcquisitionCpuSeconds()),
          switches_(ProcessContextSwitches()) {}
    double Seconds() const {
        return (platform::ProcessCpuSeconds() - process_) -
               (sim::Control::AcquisitionCpuSeconds() - camera_);
    }
    // Of every thread, the camera's included.
    uint64_t ContextSwitches() const { return ProcessContextSwitches() - switches_; }

private:
    static uint64_t ProcessContextSwitches() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<uint64_t>(usage.ru_nvcsw + usage.ru_nivcsw);
    }

    double process_;
    double camera_;
    uint64_t switches_;
};

}  // namespace tvn::bench
