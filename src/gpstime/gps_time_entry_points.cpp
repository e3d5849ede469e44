// The entry points of the GPS time-source plug-in (TvnGpsTime), as the grabber looks them up.

#include <cstdint>

#include "gpstime/gps_time_source.h"
#include "gpstime/gpstime_texts.h"
#include "timesource/time_source_entry_points.h"

namespace {

// The one source that the entry points share, built by the first call that needs it; C++ lets only
// one of several racing threads construct it. GetName and GetInfo do without it.
tvn::gpstime::GpsTimeSource& Source() {
    static tvn::gpstime::GpsTimeSource source;
    return source;
}

}  // namespace

TVN_TIME_SOURCE_EXPORT const char* TVN_TIME_SOURCE_CALL GetName() {
    return tvn::gpstime::texts::kName;
}
TVN_TIME_SOURCE_EXPORT const char* TVN_TIME_SOURCE_CALL GetInfo() {
    return tvn::gpstime::texts::kInfo;
}
// A null path becomes an empty one, since a std::string cannot be built from null. A new path
// takes effect at the next Initialize, which reads the settings.
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL SetRegistryBasePath(const char* path) {
    Source().SetRegistryBasePath(path != nullptr ? path : "");
}
TVN_TIME_SOURCE_EXPORT uint8_t TVN_TIME_SOURCE_CALL Initialize() {
    return Source().Initialize() ? 1 : 0;
}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL Uninitialize() {
    Source().Uninitialize();
}
// The time comes from the reading thread alone, so the calls from here to GetRelativeTimeStamp do
// nothing.
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL ClearEvents() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL SetReference() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetReference() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetReference_timeb() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetCurrentTimeStamp() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetRelativeTimeStamp() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL ProcessImageData(ImageHeader* header) {
    Source().ProcessImageData(header);
}
TVN_TIME_SOURCE_EXPORT int32_t TVN_TIME_SOURCE_CALL GetSynchronizationStatus() {
    return Source().SynchronizationStatus();
}
// A constant answer, whether or not a device is open.
TVN_TIME_SOURCE_EXPORT uint8_t TVN_TIME_SOURCE_CALL IsGPSSupported() {
    return 1;
}
// The host's value and flag are not needed: the call (re)starts the reading.
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetGPSData(int32_t /*value*/, uint8_t /*flag*/) {
    // A start that fails, as it does without an open device, goes unreported here because the call
    // returns nothing.
    Source().StartReading();
}
TVN_TIME_SOURCE_EXPORT uint8_t TVN_TIME_SOURCE_CALL StopReadingGPSData() {
    return Source().StopReading() ? 1 : 0;
}
