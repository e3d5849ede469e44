#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "progress_display.h"

namespace tvnhost {

// The module's debug output while tvnhost runs: shown on request (--debug) and read for what
// the camera reports there, the lost-frame count written when grabbing stops. On Linux the
// module shares tvnhost's platform library, so an in-process capture sees its lines. On Windows
// they go to the system's debugger output and are not captured: the platform's capture there
// breaks the heap when a thread of the module that wrote to it ends.
class ModuleDebugOutput {
public:
    ModuleDebugOutput(bool show, std::ostream& out);

    // Whether the module's lines reach tvnhost on this system.
    static bool Available();

    // Shows the lines that arrived since the last call (when showing), clearing a progress line
    // first.
    void Relay(ProgressDisplay* progress = nullptr);
    // The lost-frame count of the last stop of grabbing, when the module reported one.
    std::optional<int64_t> LostFrames() const;

private:
    std::vector<std::string> Lines() const;

    bool show_;
    std::ostream& out_;
    std::unique_ptr<tvn::platform::DebugCapture> capture_;
    std::size_t relayed_ = 0;
};

}  // namespace tvnhost
