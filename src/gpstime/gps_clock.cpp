/*
 * Turns readings into a smoothed clock offset and a freshness status. OnReading is the only
 * writer; Offset and Status read the atomics without a lock and depend on has_offset_ to know
 * whether a time has been seen.
 */
#include "gpstime/gps_clock.h"

#include <algorithm>

namespace tvn::gpstime {

void GpsClock::OnReading(const NmeaReading& reading, int64_t received_us) {
    // The offset survives a lost fix, so image times can still be converted; only the status
    // changes.
    if (reading.kind == NmeaReading::Kind::kNoFix) {
        fix_ = false;
        return;
    }
    const int64_t sample = reading.utc_seconds * 1'000'000 + reading.microseconds - received_us;
    if (!has_offset_) {
        // Stored before the flag, so a reader that sees the flag set finds a real offset.
        offset_us_ = sample;
        has_offset_ = true;
    } else {
        const int64_t offset = offset_us_;
        const int64_t deviation = sample - offset;
        if (deviation > kOutlierUs || deviation < -kOutlierUs) {
            if (++outliers_ < kOutliersToRestart) {
                return;  // neither a fresh time nor a change of the offset
            }
            offset_us_ = sample;
        } else {
            // A deviation of 800 moves the offset by 100. The division truncates, so deviations
            // below 8 microseconds leave it alone.
            offset_us_ = offset + deviation / 8;
        }
    }
    outliers_ = 0;
    last_time_us_ = received_us;
    fix_ = true;
}

bool GpsClock::Offset(int64_t& offset_us) const {
    if (!has_offset_) return false;
    offset_us = offset_us_;
    return true;
}

int32_t GpsClock::Status(int64_t now_us) const {
    if (!has_offset_) return kNoTime;
    // A reading may be stamped after now_us was taken; its age then counts as zero.
    const int64_t age_us = std::max<int64_t>(now_us - last_time_us_, 0);
    // The cap keeps the shifted age clear of the sign bit. A lost fix 5.2 seconds old gives 2 | (5
    // << 16) = 327682.
    const auto age_seconds = static_cast<int32_t>(std::min<int64_t>(age_us / 1'000'000, 0x7FFF));
    const int32_t state = fix_ && age_us <= kFixTimeoutUs ? kSynchronised : kFixLost;
    return state | (age_seconds << 16);
}

}  // namespace tvn::gpstime
