#pragma once

// The frame buffer list's fixed texts: the error the host shows and the names of the events other
// processes may open. They stay exactly as they have always been written: never correct one.
namespace tvn::buffers::texts {

// The error an allocation of frame buffers throws, which the host shows.
inline constexpr char kNotEnoughMemory[] = "Not Enough memory";

// The names of each list's two named events: the stem, then the counter reading that makes them
// unique to the list.
inline constexpr char kReadEventStem[] = "ReadEvent";
inline constexpr char kGrabEventStem[] = "GrabEvent";
inline constexpr char kEventName[] = "%s (%f)";

}  // namespace tvn::buffers::texts
