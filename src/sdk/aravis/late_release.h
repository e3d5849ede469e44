#pragma once

#include <glib-object.h>

namespace tvn::aravis {

// Drops a reference of an Aravis object of a camera that is gone on a thread of its own. The
// last reference of a device or stream says goodbye to the camera (the stream channel closed,
// control given back), which a camera that no longer answers makes wait out every register
// time-out: the caller goes on at once, and the process may end before the release does.
void ReleaseLater(gpointer object);

}  // namespace tvn::aravis
