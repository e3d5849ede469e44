#include "platform/guarded_call.h"

namespace tvn::platform {

// Plug-ins share this process's C++ runtime, so their exceptions are ours to catch; faults are
// signals and stay fatal, as for any code of the process.
bool CallGuarded(void (*function)(void* context), void* context) noexcept {
    try {
        function(context);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tvn::platform
