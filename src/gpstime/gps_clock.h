#pragma once

#include <atomic>
#include <cstdint>

#include "gpstime/nmea_sentence.h"

namespace tvn::gpstime {

// The offset between GPS time and the shared timebase, smoothed over the sentences (about one
// a second), and how fresh the last valid time is. One thread feeds readings; any thread reads
// the offset and the status.
//
// Each valid time gives a sample: GPS time minus the timebase time at which the sentence was
// received. The offset follows the samples with a weight of 1/8, which evens out the jitter of
// the serial line and the reading thread. A sample more than half a second off is an outlier;
// three in a row mean that one of the clocks was set, and the offset starts anew from them.
class GpsClock {
public:
    static constexpr int64_t kFixTimeoutUs = 3'000'000;
    static constexpr int64_t kOutlierUs = 500'000;
    static constexpr int kOutliersToRestart = 3;

    // Synchronisation status values (GetSynchronizationStatus), see docs/time-source.md.
    static constexpr int32_t kNoTime = 0;
    static constexpr int32_t kSynchronised = 1;
    static constexpr int32_t kFixLost = 2;

    // A reading that arrived when the timebase read `received_us` (microseconds since 1970).
    void OnReading(const NmeaReading& reading, int64_t received_us);
    // The smoothed offset, GPS time minus timebase time, in microseconds; false until the
    // first valid time.
    bool Offset(int64_t& offset_us) const;
    // kNoTime before any valid time; else kSynchronised while the receiver reports a fix and
    // the last valid time is at most kFixTimeoutUs old, kFixLost otherwise; bits 16 to 30 hold
    // the age of the last valid time in whole seconds (at most 32767).
    int32_t Status(int64_t now_us) const;

private:
    std::atomic<int64_t> offset_us_{0};
    std::atomic<bool> has_offset_{false};
    std::atomic<int64_t> last_time_us_{0};
    std::atomic<bool> fix_{false};
    // The feeding thread's own.
    int outliers_ = 0;
};

}  // namespace tvn::gpstime
