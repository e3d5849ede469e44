#pragma once

// The fixed texts of the data stream's refusals, the same in every backend but for the
// backend's prefix. They are fixed: tests, hosts and the users' log tools match them, so they
// change only together with everything that reads them.

namespace tvn::sdk::texts {

// A call refused for its order writes one debug line "<backend>: <function>" kRefused "<why>".
inline constexpr char kRefused[] = " refused: ";

inline constexpr char kAnnounceWhileAcquiring[] = "buffers are announced before acquisition starts";
inline constexpr char kStillAcquiring[] = "acquisition is still running";
inline constexpr char kBufferStillQueued[] = "the buffer is still queued; flush the queues first";
inline constexpr char kBuffersStillAnnounced[] = "buffers are still announced; revoke them first";

}  // namespace tvn::sdk::texts
