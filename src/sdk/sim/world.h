#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvn::sim {

class CameraState;

// The cameras the simulation offers, in listing order. A world never changes once built; a new
// one replaces it.
struct World {
    std::vector<std::shared_ptr<CameraState>> cameras;

    // The camera listed under this camera ID; nullptr when none is.
    std::shared_ptr<CameraState> FindById(std::string_view id) const;
    // Every camera ID, in listing order (a camera with two IDs is listed twice).
    std::vector<std::string> ListedIds() const;
};

// Builds a world from the JSON camera format (docs/simulated-camera.md). On a fault returns
// nullptr and sets `fault` to the place (line and column, or a JSON path) and what is wrong.
std::shared_ptr<World> ParseWorld(std::string_view json_text, std::string& fault);

// The built-in world of two cameras, and the feature tree its cameras share (a JSON array of
// the categories under "Root"), which a camera of any world may ask for with "builtin".
std::shared_ptr<World> BuiltinWorld();
std::string_view BuiltinFeaturesJson();

}  // namespace tvn::sim
