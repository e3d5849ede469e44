// The processor time of the host side of a benchmark: the whole process's less the simulated
// camera's acquisition threads.

#pragma once

#include "platform/clock.h"
#include "sdk/sim/sim_control.h"

namespace tvn::bench {

// Measures over the scope's life; the camera's thread must have ended when it is read.
class HostCpu {
public:
    HostCpu()
        : process_(platform::ProcessCpuSeconds()), camera_(sim::Control::AcquisitionCpuSeconds()) {}
    double Seconds() const {
        return (platform::ProcessCpuSeconds() - process_) -
               (sim::Control::AcquisitionCpuSeconds() - camera_);
    }

private:
    double process_;
    double camera_;
};

}  // namespace tvn::bench
