#pragma once

#include "com/com.h"

// The grabber's fixed texts: the ProgID every error report names as its source, the report of a
// call that had to wait, the property frame's caption and the debug line of Load. Hosts match
// them; they stay exactly as they have always been written: never correct one.
namespace tvn::grabber::texts {

inline constexpr OLECHAR kProgId[] = OLESTR("JAI.TavrinJAI.1");
inline constexpr char kOverrun[] = "overrun";
inline constexpr OLECHAR kPropertyFrameCaption[] = OLESTR("Grabber");
inline constexpr char kLoading[] = "JAI - Loading JAI";

}  // namespace tvn::grabber::texts
