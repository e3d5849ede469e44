#pragma once

#include <string>

#include "camera_figures.h"

namespace tvnhost {

// One line of the statistics file (JSON Lines): the figures as one JSON object and a newline.
// Members without a value (no output folder, no temperature) are left out.
std::string StatsLine(const CameraFigures& figures);

}  // namespace tvnhost
