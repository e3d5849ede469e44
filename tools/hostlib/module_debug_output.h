#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "progress_display.h"

namespace tvnhost {

// The module's debug output while tvnhost runs: shown on request (--debug) and read for what
// the camera reports there, the lost-frame count written when grabbing stops. An in-process
// capture sees the module's lines on both systems.
class ModuleDebugOutput {
public:
    ModuleDebugOutput(bool show, std::ostream& out);

    // Shows the lines that arrived since the last call (when showing), clearing a progress line
    // first.
    void Relay(ProgressDisplay* progress = nullptr);
    // The lost-frame count of the last stop of grabbing, when the module reported one.
    std::optional<int64_t> LostFrames() const;
    // Every line the module wrote so far.
    std::vector<std::string> Lines() const { return capture_.Lines(); }

private:
    bool show_;
    std::ostream& out_;
    tvn::platform::DebugCapture capture_;
    std::size_t relayed_ = 0;
};

}  // namespace tvnhost
