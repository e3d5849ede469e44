#pragma once

// The platform layer's fixed texts: the prefix of the module's prefixed debug lines, which hosts
// and users' log tools match. It stays exactly as it has always been written.
namespace tvn::platform::texts {

inline constexpr char kDebugLogPrefix[] = "JAI GigE- ";

}  // namespace tvn::platform::texts
