#pragma once

#include <cstdint>

#include "platform/critical_section.h"

// The I/O module: one input condition on one input line, watched by a monitoring thread, plus
// the host's start and stop conditions and lines, which it only stores.
class CIOModule {
public:
    CIOModule() = default;
    virtual ~CIOModule() = default;
    CIOModule(const CIOModule&) = delete;
    CIOModule& operator=(const CIOModule&) = delete;

    // Ends a running monitoring thread; always 1.
    virtual int32_t StopMonitoring() { return 1; }

protected:
    // Puts the monitoring fields back to their start values (the running flag under the lock).
    void ResetMonitoringState() {
        {
            tvn::platform::CriticalSectionLock lock(monitoring_lock_);
            running_ = false;
        }
        module_present_ = 1;
        start_condition_ = -1;
        stop_condition_ = -1;
        start_input_line_ = 1;
        stop_input_line_ = 1;
        input_delay_ = 200;
    }

    tvn::platform::CriticalSection monitoring_lock_;
    bool running_ = false;  // guarded by monitoring_lock_
    int32_t module_present_ = 1;
    int32_t input_condition_ = -1;
    uint32_t input_line_ = 0;
    uint32_t output_line_ = 0;
    int32_t input_delay_ = 200;
    int32_t start_condition_ = -1;
    int32_t stop_condition_ = -1;
    uint32_t start_input_line_ = 1;
    uint32_t stop_input_line_ = 1;
};
