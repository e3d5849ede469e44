/*
 * Answers ID lookups by walking the cameras in listing order, so the first match wins, and gathers
 * IDs camera by camera without dropping repeats.
 */
#include "sdk/sim/world.h"

#include "sdk/sim/camera_state.h"

namespace tvn::sim {

std::shared_ptr<CameraState> World::FindById(std::string_view id) const {
    for (const auto& camera : cameras) {
        if (camera->HasId(id)) return camera;
    }
    return nullptr;
}

std::vector<std::string> World::ListedIds() const {
    std::vector<std::string> ids;
    for (const auto& camera : cameras) {
        for (const auto& id : camera->identity().ids) ids.push_back(id.id);
    }
    return ids;
}

}  // namespace tvn::sim
