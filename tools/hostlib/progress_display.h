#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace tvnhost {

// The progress of a grab: on a terminal one line that redraws itself, elsewhere a plain line
// about once a second, or nothing at all.
class ProgressDisplay {
public:
    enum class Mode { kTerminal, kLines, kNone };

    ProgressDisplay(Mode mode, std::ostream& out);

    // Shows the current state; plain lines are written at most once a second.
    void Update(const std::string& line);
    // Takes the redrawn line off the terminal so that other text can follow.
    void Clear();
    // Ends the display; a redrawn line stays on the terminal as the last state.
    void Finish();

private:
    Mode mode_;
    std::ostream& out_;
    std::size_t shown_ = 0;  // characters of the redrawn line on the terminal
    std::chrono::steady_clock::time_point last_line_{};
    bool any_line_ = false;
};

}  // namespace tvnhost
