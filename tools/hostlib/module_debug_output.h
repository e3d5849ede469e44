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

// The GigE Vision packets that the Aravis camera SDK reported for the last stop of grabbing.
struct PacketCounts {
    int64_t resent = 0;
    int64_t missing = 0;
};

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
    // The resent and missing packets the Aravis camera SDK reported when grabbing stopped; none
    // on another SDK.
    std::optional<PacketCounts> AravisPackets() const;
    // The registry store's reports that changes were not kept: a store that is not used (not a
    // regular file, in a folder that cannot be), or one that could not be written.
    std::vector<std::string> StoreFaults() const;
    // How many lines the module wrote so far, and whether its monitoring of an input line ended
    // for a failed read after the first `from` of them.
    std::size_t LineCount() const { return capture_.Lines().size(); }
    bool MonitoringFailedSince(std::size_t from) const;
    // Every line the module wrote so far.
    std::vector<std::string> Lines() const { return capture_.Lines(); }

private:
    bool show_;
    std::ostream& out_;
    tvn::platform::DebugCapture capture_;
    std::size_t relayed_ = 0;
};

}  // namespace tvnhost
