#include "terminal.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace tvnhost {

bool StandardOutputIsTerminal() {
#if defined(_WIN32)
    return false;  // plain lines: the platform layer offers no console query yet
#else
    // The descriptor's link names the terminal device it is open on.
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/proc/self/fd/1", error).string();
    if (error) return false;
    return target.starts_with("/dev/pts/") || target.starts_with("/dev/tty") ||
           target == "/dev/console";
#endif
}

}  // namespace tvnhost
