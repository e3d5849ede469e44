#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sdk/sim/sim_control.h"
#include "sdk_functions.h"

namespace tvn::fault_test {

// One cell of a fault table: an SDK function failing once or failing always while the host
// goes through one scenario (anything with a name).
template <typename Scenario>
struct ScenarioCell {
    const char* function;
    int32_t count;  // calls that fail: 1, or TVN_SIM_ALWAYS
    Scenario scenario;
};

template <typename Scenario>
void PrintTo(const ScenarioCell<Scenario>& cell, std::ostream* out) {
    *out << cell.function << (cell.count == 1 ? " failing once" : " failing always") << " under "
         << cell.scenario.name;
}

template <typename Scenario>
std::string CellName(const ::testing::TestParamInfo<ScenarioCell<Scenario>>& cell) {
    return std::string(cell.param.function) + (cell.param.count == 1 ? "_Once_" : "_Always_") +
           cell.param.scenario.name;
}

// Every node function, failing once and failing always, under every scenario.
template <typename Scenarios>
std::vector<ScenarioCell<typename Scenarios::value_type>> NodeFunctionCells(
    const Scenarios& scenarios) {
    std::vector<ScenarioCell<typename Scenarios::value_type>> cells;
    for (const char* function : kNodeFunctions) {
        for (const int32_t count : {int32_t{1}, int32_t{TVN_SIM_ALWAYS}}) {
            for (const auto& scenario : scenarios) cells.push_back({function, count, scenario});
        }
    }
    return cells;
}

}  // namespace tvn::fault_test
