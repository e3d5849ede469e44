/*
 * Writes progress in the way the mode fixed at construction asks for. The terminal mode keeps in
 * shown_ the length of the line on screen, which tells Update and Clear how much to blank; the
 * line mode keeps the time of its last output.
 */
#include "progress_display.h"

namespace tvnhost {

ProgressDisplay::ProgressDisplay(Mode mode, std::ostream& out) : mode_(mode), out_(out) {}

void ProgressDisplay::Update(const std::string& line) {
    switch (mode_) {
        case Mode::kTerminal: {
            // Spaces over the rest of a longer previous line; no terminal control sequences.
            const std::size_t pad = shown_ > line.size() ? shown_ - line.size() : 0;
            out_ << '\r' << line << std::string(pad, ' ') << std::flush;
            shown_ = line.size();
            break;
        }
        case Mode::kLines: {
            const auto now = std::chrono::steady_clock::now();
            // The first line passes whatever the clock says. A later one that comes within a
            // second is dropped, not kept for the next call.
            if (any_line_ && now - last_line_ < std::chrono::seconds(1)) return;
            out_ << line << std::endl;
            last_line_ = now;
            any_line_ = true;
            break;
        }
        case Mode::kNone:
            break;
    }
}

void ProgressDisplay::Clear() {
    if (mode_ != Mode::kTerminal || shown_ == 0) return;
    out_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
    shown_ = 0;
}

void ProgressDisplay::Finish() {
    if (mode_ == Mode::kTerminal && shown_ > 0) out_ << '\n' << std::flush;
    shown_ = 0;
}

}  // namespace tvnhost
