#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/debug_log.h"
#include "sdk/common/handle_table.h"
#include "sdk/jai_factory.h"
#include "sdk/sim/call_gate.h"
#include "sdk/sim/sim_texts.h"
#include "sdk/sim/simulation.h"

namespace tvn::sim {

// Runs the body of one exported function: counts the call and turns any exception into a
// status, since nothing may be thrown across the C interface.
template <typename Body>
J_Status Guarded(Function function, Body&& body) noexcept {
    try {
        Simulation& simulation = Simulation::Instance();
        simulation.calls().Count(function);
        return body(simulation);
    } catch (const std::exception& error) {
        try {
            platform::LogFormatted(texts::kInternalFailure, error.what());
        } catch (...) {
        }
        return J_ERR_ERROR;
    } catch (...) {
        return J_ERR_ERROR;
    }
}

}  // namespace tvn::sim
