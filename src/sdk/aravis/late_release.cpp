#include "sdk/aravis/late_release.h"

#include <system_error>
#include <thread>

namespace tvn::aravis {

void ReleaseLater(gpointer object) {
    if (object == nullptr) return;
    try {
        // Detached: nothing waits for it, not even the end of the process.
        std::thread([object] { g_object_unref(object); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: released here, waiting as Aravis waits.
        g_object_unref(object);
    }
}

}  // namespace tvn::aravis
