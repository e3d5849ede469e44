#pragma once

#include <map>
#include <string>
#include <vector>

#include "advanced/advance_settings_struct.h"
#include "sdk/jai_factory.h"

namespace tvn::advanced {

// Feature category -> the only features of it that the walk takes.
using AddedFeatures = std::map<std::string, std::vector<std::string>>;

// The extra features of an opened camera, in the feature tree's order: every child of the
// categories DigitalIO, AnalogControls, AnalogControl and LUT, and of other categories the
// features `added_features` names (each once).
std::vector<std::string> PickExtraFeatures(J_CameraHandle camera,
                                           const AddedFeatures& added_features);

// Refills the advanced page's catalogue from the camera's feature tree: one group per
// category of the root, one feature per supported child (the acquisition and region nodes
// left out), with the ranges and read-write entries of each.
void FillCatalogue(J_CameraHandle camera, CAdvanceSettingsStruct& catalogue);

}  // namespace tvn::advanced
