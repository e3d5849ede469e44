#pragma once

// The Aravis camera SDK's debug lines, which users tuning a camera and their log tools read
// (docs/aravis-backend.md). They stay as written. The camera's ID and the texts Aravis gives
// are arguments of the formats, never formats themselves.
namespace tvn::aravis::texts {

inline constexpr char kCameraCloseRefused[] =
    "TvnAravis: J_Camera_Close refused: the camera's data stream is still open";
inline constexpr char kFactoryCloseRefused[] =
    "TvnAravis: J_Factory_Close refused: cameras of the factory are still open";

// Filled with the camera's ID and, where there is one, Aravis's error or the reason.
inline constexpr char kCameraNotOpened[] = "TvnAravis: cannot open the camera \"%s\": %s";
inline constexpr char kCameraControlledElsewhere[] =
    "TvnAravis: cannot open the camera \"%s\": another host controls it";
inline constexpr char kNoGenICamDescription[] =
    "TvnAravis: the camera \"%s\" has no readable GenICam description";
inline constexpr char kControlLost[] =
    "TvnAravis: the camera \"%s\" stopped answering (control lost)";
inline constexpr char kCameraGone[] =
    "TvnAravis: the camera \"%s\" is gone (%s): it is asked nothing more";

// Why a camera is gone: its control was lost, or a call (its name in front) timed out.
inline constexpr char kControlLostReason[] = "control lost";
inline constexpr char kTimedOutReason[] = " timed out";

// Filled with the call's name, then the camera's ID, Aravis's error or the exception's text.
inline constexpr char kRefusedCameraGone[] = "TvnAravis: %s refused: the camera \"%s\" is gone";
inline constexpr char kCallFailed[] = "TvnAravis: %s: %s";
inline constexpr char kInternalFailure[] = "TvnAravis: %s: internal failure: %s";

// The data stream's lines: what could not be opened, the packet counts of an acquisition at its
// stop (tvnhost reads this line), and every hundredth incomplete frame with Aravis's status.
// Why a buffer cannot be revoked yet (after "TvnAravis: J_DataStream_RevokeBuffer refused: ").
inline constexpr char kAravisHoldsBuffer[] = "Aravis still holds the buffer";
inline constexpr char kStreamNotOpened[] = "cannot open the camera's stream channel";
inline constexpr char kStreamPackets[] =
    "TvnAravis: packets of the stream: %llu resent, %llu missing";
inline constexpr char kIncompleteFrame[] =
    "TvnAravis: incomplete frame (Aravis buffer status %d) counted as lost; %llu so far";

}  // namespace tvn::aravis::texts
