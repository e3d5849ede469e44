/*
 * Builds the one shared Backend on first use, even when threads race.
 */
#include "sdk/aravis/backend.h"

namespace tvn::aravis {

Backend& Backend::Instance() {
    static Backend backend;
    return backend;
}

}  // namespace tvn::aravis
