#pragma once

// The simulated camera SDK's debug lines, which tests and users' log tools read. They stay as
// written. Names of descriptions and files and the faults found are arguments of the formats,
// never formats themselves.
namespace tvn::sim::texts {

inline constexpr char kCameraCloseRefused[] =
    "TvnSim: J_Camera_Close refused: the camera's data stream is still open";
inline constexpr char kFactoryCloseRefused[] =
    "TvnSim: J_Factory_Close refused: cameras of the factory are still open";
// Filled with the description's source and its fault.
inline constexpr char kDescriptionRefused[] = "TvnSim: %s: %s - no camera is offered";
// Filled with the file's path and what its reading found.
inline constexpr char kCameraFileRefused[] = "TvnSim: camera file '%s': %s - no camera is offered";
// Filled with the exception's text.
inline constexpr char kInternalFailure[] = "TvnSim: internal failure: %s";

}  // namespace tvn::sim::texts
