#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvn::platform {

// Writes one message to the debugger output (Windows: OutputDebugString; POSIX: the file named
// by TVN_DEBUG_OUTPUT, standard error when it is "stderr", else nowhere). One message is one line.
void DebugOutput(std::string_view message);
void DebugOutputWide(std::u16string_view message);

// Records, while it lives, every message this process writes through DebugOutput, in addition
// to the normal output. Wide messages are recorded as UTF-8. Captures may nest; each sees all
// messages written during its lifetime. Thread-safe.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view line) const;  // an exact line
    void Clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tvn::platform
