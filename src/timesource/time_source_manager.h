#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/image_header.h"
#include "platform/critical_section.h"
#include "timesource/shared_timebase.h"
#include "timesource/time_stamp.h"

// Which clock stamps the card's images: the shared timebase, reworked by the time-source
// plug-in the host's registry names, then the corrections (a time offset in microseconds, a
// time-code offset in frames at the time code's frame rate). It owns the plug-in and the
// corrections.
//
// Threads: the stream thread stamps under the time source lock, which a change of the time
// source takes too; the host's queries take a reference to the plug-in under that lock and
// call it outside, so that no plug-in is dropped while it is being called. The corrections are
// atomic because a host may start acquisition again while the stream thread runs.
class TimeSourceManager {
public:
    TimeSourceManager();
    // A plug-in still initialised (the card ends while grabbing) is uninitialised first.
    ~TimeSourceManager();
    TimeSourceManager(const TimeSourceManager&) = delete;
    TimeSourceManager& operator=(const TimeSourceManager&) = delete;

    // The host's registry path, where "TimeSourceDLL" and the corrections are read.
    void SetRegistryBasePath(const std::u16string& path) { registry_base_path_ = path; }
    // Reads the time source configuration again: the plug-in and the corrections.
    void Load();
    // The start of a grab: the plug-in forgets the events of an earlier one.
    void ClearEvents();
    // Stopping: the plug-in is uninitialised.
    void Uninitialize();

    // Stamps one image: the timebase's time into the header, then the plug-in, then the
    // corrections; `data` is the image whose time code the time-code offset moves.
    void Stamp(ImageHeader& header, uint8_t* data);
    // Writes the shared timebase's time into the header.
    bool StampWithTimebase(ImageHeader& header);
    // Lets the plug-in rework the header; false without a plug-in. A plug-in that fails is
    // dropped, and the system clock is used from then on.
    bool ProcessWithTimeSource(ImageHeader* header);

    CTimeStamp* TimeSource() const;
    // Installs a time source; `initialised` tells whether it must be uninitialised when
    // dropped.
    void SetTimeSource(std::unique_ptr<CTimeStamp> source, bool initialised = false) {
        Replace(std::move(source), initialised);
    }
    int32_t TimeOffset() const { return time_offset_; }
    void SetTimeOffset(int32_t microseconds) { time_offset_ = microseconds; }
    int32_t TimeCodeOffset() const { return time_code_offset_; }
    void SetTimeCodeOffset(int32_t frames) { time_code_offset_ = frames; }
    int32_t TimeCodeFrameRate() const { return time_code_frame_rate_; }
    void SetTimeCodeFrameRate(int32_t frames_per_second) {
        time_code_frame_rate_ = frames_per_second;
    }

    // The host's queries; without a time source they answer as the system clock does.
    int32_t GetTimeSourceSyncStatus() const;
    int32_t IsTimeSourceGPSSupported() const;
    // Always true.
    bool ReadTimeSourceGPSData(int32_t value, bool flag) const;
    uint8_t StopTimeSourceGPSData() const;

private:
    // The time source a host query may call, held for the query's length.
    std::shared_ptr<CTimeStamp> Current() const;
    // Makes `next` the time source. The one it replaces is uninitialised when it was
    // initialised and not yet uninitialised, then released (destroyed once no query holds it).
    void Replace(std::shared_ptr<CTimeStamp> next, bool initialised);
    // Back to the system clock.
    void Drop() { Replace(nullptr, false); }

    std::u16string registry_base_path_;
    std::shared_ptr<CTimeStamp> time_source_;
    bool time_source_initialised_ = false;
    // Held to change time_source_ and by a host query to take its reference.
    mutable tvn::platform::CriticalSection time_source_lock_;
    std::atomic<int32_t> time_offset_{0};
    std::atomic<int32_t> time_code_offset_{0};
    std::atomic<int32_t> time_code_frame_rate_{30};
    SharedTimebase timebase_;
};
