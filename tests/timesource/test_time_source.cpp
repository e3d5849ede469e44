// A time-source plug-in for tests, built in several variants (see CMakeLists.txt). It records
// every call it receives in a log that the test reads through the control functions at the
// end, and rewrites each image's time with a stamp the test chooses.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "timesource/time_source_entry_points.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Keeps a single set of state, the log and the prepared answers, behind one lock and serves it
// through exported entry points. Several entry points append a line to the log; ProcessImageData
// also rewrites the header's time, and the status queries return what TestTimeSource_Set stored
// beforehand. TestTimeSource_ReadLog copies the log out without clearing it, so lines pile up for
// as long as the library stays loaded. Compile-time macros leave out exports, make Initialize
// refuse or make ProcessImageData fail.
std::mutex g_lock;
char g_log[1 << 16];
std::size_t g_log_size = 0;
ImageHeader g_stamp{};  // seconds 0: the header's time is left alone
int32_t g_sync_status = 0;
uint8_t g_gps_supported = 0;
uint8_t g_stop_result = 0;

// One line of the log; lines that no longer fit are dropped.
void Record(std::string_view line) {
    // The mutex is not recursive, so no caller may hold g_lock here. The entry points therefore
    // record first and lock afterwards.
    const std::lock_guard<std::mutex> lock(g_lock);
    // The extra 1 is for the newline. Checking before the copy keeps partial lines out of the log.
    if (g_log_size + line.size() + 1 > sizeof g_log) return;
    std::memcpy(g_log + g_log_size, line.data(), line.size());
    g_log_size += line.size();
    g_log[g_log_size++] = '\n';
}

void RecordHeader(const ImageHeader* header) {
    char line[128];
    // The pointer is that of the image data, not of the header. Fractions are padded to three
    // digits: 5 s, 7 ms and 40 us read "5.007.040".
    std::snprintf(line, sizeof line, "ProcessImageData %p %d.%03u.%03u",
                  static_cast<const void*>(header->data), static_cast<int>(header->seconds),
                  static_cast<unsigned>(header->milliseconds),
                  static_cast<unsigned>(header->microseconds));
    Record(line);
}

}  // namespace

#if !defined(TVN_TEST_WITHOUT_NAME)
TVN_TIME_SOURCE_EXPORT const char* TVN_TIME_SOURCE_CALL GetName() {
    return "Test time source";
}
#endif
TVN_TIME_SOURCE_EXPORT const char* TVN_TIME_SOURCE_CALL GetInfo() {
    return "records every call";
}

TVN_TIME_SOURCE_EXPORT uint8_t TVN_TIME_SOURCE_CALL Initialize() {
    // Recorded before the answer, so a refused initialisation shows in the log too.
    Record("Initialize");
#if defined(TVN_TEST_NOT_READY)
    return 0;
#else
    return 1;
#endif
}

#if !defined(TVN_TEST_WITHOUT_OPTIONAL)
TVN_TIME_SOURCE_EXPORT int64_t TVN_TIME_SOURCE_CALL MicroSecond() {
    return 0;
}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL SetDroppedFrames(int32_t /*frames*/) {}
#endif

TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL Uninitialize() {
    Record("Uninitialize");
}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL ClearEvents() {
    Record("ClearEvents");
}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL SetReference() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetReference() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetReference_timeb() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetCurrentTimeStamp() {}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetRelativeTimeStamp() {}

TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL ProcessImageData(ImageHeader* header) {
    // Must come first: the log then shows the call even in the variants that fail below, and holds
    // the time the host had put in, not the stamp.
    RecordHeader(header);
#if defined(TVN_TEST_THROWS) && defined(_WIN32)
    // How a plug-in built with Microsoft's compiler throws a C++ exception.
    const ULONG_PTR arguments[3] = {0x19930520, 0, 0};
    RaiseException(0xE06D7363, EXCEPTION_NONCONTINUABLE, 3, arguments);
#elif defined(TVN_TEST_THROWS)
    throw std::runtime_error("no time");
#elif defined(TVN_TEST_FAULTS)
    // Both the pointer and its target are volatile, so the compiler can neither foresee the null
    // nor drop the store.
    static volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
#endif
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_stamp.seconds == 0) return;
    header->seconds = g_stamp.seconds;
    header->milliseconds = g_stamp.milliseconds;
    header->microseconds = g_stamp.microseconds;
}

TVN_TIME_SOURCE_EXPORT int32_t TVN_TIME_SOURCE_CALL GetSynchronizationStatus() {
    Record("GetSynchronizationStatus");
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_sync_status;
}
TVN_TIME_SOURCE_EXPORT uint8_t TVN_TIME_SOURCE_CALL IsGPSSupported() {
    Record("IsGPSSupported");
    const std::lock_guard<std::mutex> lock(g_lock);
    // Returned as set, not reduced to 0 or 1, so a test can see what the host makes of a 7.
    return g_gps_supported;
}
TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL GetGPSData(int32_t value, uint8_t flag) {
    char line[64];
    std::snprintf(line, sizeof line, "GetGPSData %d %u", static_cast<int>(value),
                  static_cast<unsigned>(flag));
    Record(line);
}
TVN_TIME_SOURCE_EXPORT uint8_t TVN_TIME_SOURCE_CALL StopReadingGPSData() {
    Record("StopReadingGPSData");
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_stop_result;
}

// Control for the test.

// Copies the log, zero-terminated and cut to size; returns the log's length.
TVN_TIME_SOURCE_EXPORT int32_t TVN_TIME_SOURCE_CALL TestTimeSource_ReadLog(char* buffer,
                                                                           int32_t size) {
    const std::lock_guard<std::mutex> lock(g_lock);
    if (buffer != nullptr && size > 0) {
        // One byte is kept for the terminator: with size 10 and 25 bytes logged, 9 are copied and
        // the zero goes to index 9.
        const std::size_t copied = std::min<std::size_t>(g_log_size, std::size_t(size) - 1);
        std::memcpy(buffer, g_log, copied);
        buffer[copied] = '\0';
    }
    // The full length, even when the copy was cut or the buffer was null, so a caller can tell
    // that text is missing.
    return static_cast<int32_t>(g_log_size);
}

TVN_TIME_SOURCE_EXPORT void TVN_TIME_SOURCE_CALL
TestTimeSource_Set(int32_t seconds, uint16_t milliseconds, uint16_t microseconds,
                   int32_t sync_status, uint8_t gps_supported, uint8_t stop_result) {
    // One lock over all the fields keeps ProcessImageData from mixing the seconds of one stamp
    // with the fractions of another.
    const std::lock_guard<std::mutex> lock(g_lock);
    g_stamp.seconds = seconds;
    g_stamp.milliseconds = milliseconds;
    g_stamp.microseconds = microseconds;
    g_sync_status = sync_status;
    g_gps_supported = gps_supported;
    g_stop_result = stop_result;
}
