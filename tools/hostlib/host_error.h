#pragma once

#include <stdexcept>
#include <string>

#include "exit_code.h"

namespace tvnhost {

// A failure tvnhost reports to its user: one message and the exit status it ends with.
class HostError : public std::runtime_error {
public:
    HostError(ExitCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

}  // namespace tvnhost
