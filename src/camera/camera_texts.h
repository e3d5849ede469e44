#pragma once

// The camera subsystem's fixed texts. A host shows the errors to its user when Load fails, and
// users' log tools match them; other builds of the module read and write the registry values.
// They stay exactly as they have always been written, typos included: never correct one.
namespace tvn::camera::texts {

// Errors a card's construction throws, which reach the host's Load.
inline constexpr char kFactoryFailed[] = "JAI Factory Initializztion Failed!";
inline constexpr char kNoFreeCamera[] = "Could not find any free camera!";
inline constexpr char kCameraNotInitialised[] = "Fail to initialize camera!";
inline constexpr char kInUseTableFailed[] = "Failed to create Share memory.";

// Registry values of the module's key (the host's path + "JAI\") and of a camera's key.
inline constexpr char kSubKey[] = "JAI\\";
inline constexpr char kLastCameraValue[] = "LastCamera";
inline constexpr char kAddFeatureValue[] = "AddFeature";

}  // namespace tvn::camera::texts
