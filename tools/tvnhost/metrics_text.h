#pragma once

#include <string>
#include <vector>

#include "camera_figures.h"

namespace tvnhost {

// The figures of every camera in the Prometheus text exposition format (version 0.0.4): running
// counts as counters, current values as gauges, each sample labelled with the camera's serial
// number and model. A value a camera does not have is left out for that camera.
std::string MetricsText(const std::vector<CameraFigures>& cameras);

}  // namespace tvnhost
