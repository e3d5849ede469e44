/*
 * Runs a thread that reads the serial device, cuts the bytes into sentences and feeds the valid
 * ones to the clock, each with the timebase time of its arrival. Image stamps are then shifted by
 * the clock's offset, without touching the device or its lock. Initialize must open the device
 * before StartReading can succeed; StopReading ends the thread but keeps the device open, while
 * Uninitialize gives up both. Functions ending in Locked expect the caller to hold lock_.
 */
#include "gpstime/gps_time_source.h"

#include <array>
#include <cstdint>
#include <string>

#include "gpstime/gps_settings.h"
#include "gpstime/gpstime_texts.h"
#include "gpstime/nmea_line_reader.h"
#include "platform/debug_output.h"

namespace tvn::gpstime {
namespace {

constexpr uint32_t kReadTimeoutMs = 100;
constexpr uint32_t kReaderJoinMs = 2000;

int64_t MicrosecondsOf(int32_t seconds, uint16_t milliseconds, uint16_t microseconds) {
    // Widened before multiplying: in 32 bits the product would overflow from 2148 seconds on.
    return int64_t{seconds} * 1'000'000 + int64_t{milliseconds} * 1000 + microseconds;
}

std::string DescribeOpenFailure(platform::SerialPort::OpenFailure failure,
                                const GpsSettings& settings) {
    using Failure = platform::SerialPort::OpenFailure;
    switch (failure) {
        case Failure::kNotADevice:
            return settings.device + texts::kNotASerialDevice;
        case Failure::kBaudRate:
            // Gives, for example, "COM3 cannot be set to 4800 baud"; the caller puts the failure
            // stem in front.
            return settings.device + texts::kBaudRateRefused + std::to_string(settings.baud_rate) +
                   texts::kBaud;
        case Failure::kNone:
        case Failure::kCannotOpen:
            break;
    }
    return texts::kCannotOpen + settings.device;
}

}  // namespace

GpsTimeSource::GpsTimeSource() {
    timebase_.AttachSharedTimebase();
}

GpsTimeSource::~GpsTimeSource() {
    Uninitialize();
}

void GpsTimeSource::SetRegistryBasePath(std::string path) {
    const std::lock_guard<std::mutex> lock(lock_);
    base_path_ = std::move(path);
}

bool GpsTimeSource::Initialize() {
    // Ends an earlier session first, so a repeated call starts afresh with the current settings.
    // It must come before the lock below, because Uninitialize takes the same non-recursive mutex.
    Uninitialize();
    const std::lock_guard<std::mutex> lock(lock_);
    const auto settings = ReadGpsSettings(base_path_);
    if (!settings) {
        platform::DebugOutput(texts::kNoReceiver);
        return false;
    }
    auto failure = platform::SerialPort::OpenFailure::kNone;
    port_ = platform::SerialPort::Open(settings->device, settings->baud_rate, failure);
    if (!port_) {
        platform::DebugOutput(texts::kFailureStem + DescribeOpenFailure(failure, *settings));
        return false;
    }
    return StartReaderLocked();
}

void GpsTimeSource::Uninitialize() {
    bool stopped = false;
    {
        const std::lock_guard<std::mutex> lock(lock_);
        stopped = StopReaderLocked();
        port_.reset();
    }
    // Outside the block above, so that lock_ is free and the observer may call back into this
    // object.
    if (stopped) NotifyReadingStopped();
}

bool GpsTimeSource::StartReading() {
    const std::lock_guard<std::mutex> lock(lock_);
    if (!port_) return false;
    // A reader that already exists counts as success; no second thread is started on the port.
    return reader_ != nullptr || StartReaderLocked();
}

bool GpsTimeSource::StopReading() {
    bool stopped = false;
    {
        const std::lock_guard<std::mutex> lock(lock_);
        stopped = StopReaderLocked();
    }
    if (stopped) NotifyReadingStopped();
    return stopped;
}

void GpsTimeSource::SetReadingStoppedObserver(std::function<void()> observer) {
    const std::lock_guard<std::mutex> lock(lock_);
    reading_stopped_ = std::move(observer);
}

bool GpsTimeSource::StartReaderLocked() {
    // Cleared before the thread exists; a flag left over from the last stop would end the new loop
    // at once.
    stopping_ = false;
    // The thread holds the port it reads: whatever happens to port_, it never reads a freed one.
    reader_ = platform::Thread::Create([this, port = port_] { ReadSentences(*port); });
    return reader_ != nullptr;
}

bool GpsTimeSource::StopReaderLocked() {
    if (!reader_) return false;
    stopping_ = true;
    // A read waits kReadTimeoutMs at most, so the thread sees the flag soon.
    reader_->Join(kReaderJoinMs);
    reader_.reset();
    return true;
}

void GpsTimeSource::NotifyReadingStopped() {
    std::function<void()> observer;
    {
        const std::lock_guard<std::mutex> lock(lock_);
        // Called through a copy, so the observer can be replaced while it runs and lock_ is not
        // held during the call.
        observer = reading_stopped_;
    }
    if (observer) observer();
}

void GpsTimeSource::ProcessImageData(ImageHeader* header) const {
    int64_t offset_us = 0;
    // Until the first valid GPS time the image keeps its stamp.
    if (header == nullptr || !clock_.Offset(offset_us)) return;
    int64_t time_us =
        MicrosecondsOf(header->seconds, header->milliseconds, header->microseconds) + offset_us;
    int64_t seconds = time_us / 1'000'000;
    int64_t rest = time_us % 1'000'000;
    // Division truncates toward zero, so a time before 1970 leaves a negative rest: -1 gives 0
    // seconds and rest -1, corrected here to -1 seconds and 999999.
    if (rest < 0) {
        rest += 1'000'000;
        --seconds;
    }
    // Beyond the host's 32-bit seconds the image keeps the timebase's time.
    if (seconds < INT32_MIN || seconds > INT32_MAX) return;
    header->seconds = static_cast<int32_t>(seconds);
    // A rest of 123456 becomes 123 milliseconds and 456 microseconds.
    header->milliseconds = static_cast<uint16_t>(rest / 1000);
    header->microseconds = static_cast<uint16_t>(rest % 1000);
}

int32_t GpsTimeSource::SynchronizationStatus() {
    // The age is measured on the same timebase that stamped the sentences, so the two times are
    // comparable.
    return clock_.Status(TimebaseNowUs());
}

int64_t GpsTimeSource::TimebaseNowUs() {
    // A lock of its own: the reading thread comes here while a stopping thread may hold lock_ and
    // wait in Join, so sharing lock_ would stall that wait.
    const std::lock_guard<std::mutex> lock(timebase_lock_);
    int32_t seconds = 0;
    uint16_t milliseconds = 0;
    uint16_t microseconds = 0;
    timebase_.GetTimebaseStamp(seconds, milliseconds, microseconds);
    return MicrosecondsOf(seconds, milliseconds, microseconds);
}

void GpsTimeSource::ReadSentences(platform::SerialPort& port) {
    // Lives as long as the thread, so a sentence split over two reads is still joined; a new start
    // begins with no partial line.
    NmeaLineReader lines;
    std::array<uint8_t, 256> buffer{};
    while (!stopping_) {
        std::size_t received = 0;
        const auto result = port.Read(buffer.data(), buffer.size(), kReadTimeoutMs, received);
        if (result == platform::SerialPort::ReadResult::kClosed) {
            platform::DebugOutput(texts::kDeviceClosed);
            return;
        }
        // Without data the loop goes round again, which is where stopping_ is checked.
        if (result != platform::SerialPort::ReadResult::kData) continue;
        // Taken once, right after the read: all sentences completed by this block share one
        // arrival time, however long parsing takes.
        const int64_t now_us = TimebaseNowUs();
        lines.Feed(buffer.data(), received, [&](std::string_view line) {
            if (const auto reading = ParseNmeaSentence(line)) clock_.OnReading(*reading, now_us);
        });
    }
}

}  // namespace tvn::gpstime
