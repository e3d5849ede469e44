#include "timesource/shared_timebase.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/debug_output.h"
#include "timesource/timesource_texts.h"

namespace {

using tvn::platform::DebugOutput;

namespace texts = tvn::timesource::texts;

// Frequencies outside this range cannot come from a real counter; a record holding one is
// not used (it may also be a record whose creator has not yet written it).
bool UsableFrequency(double frequency) {
    // NaN and a zero-filled record both fail here. The bounds also protect Convert: the lower one
    // keeps its divisor at 1 or more, the upper one keeps a remainder times 1000000 below 1e18,
    // within 64 bits.
    return frequency >= 1.0 && frequency <= 1e12;
}

template <typename T>
T ReadField(const uint8_t* view, std::size_t offset) {
    // Copying bytes avoids any demand on the alignment of the offset. T must be trivially
    // copyable.
    T value;
    std::memcpy(&value, view + offset, sizeof value);
    return value;
}

template <typename T>
void WriteField(uint8_t* view, std::size_t offset, const T& value) {
    std::memcpy(view + offset, &value, sizeof value);
}

}  // namespace

SharedTimebase::SharedTimebase(std::string object_name) : object_name_(std::move(object_name)) {}

SharedTimebase::~SharedTimebase() {
    DetachSharedTimebase();
}

void SharedTimebase::AttachSharedTimebase() {
    DetachSharedTimebase();
    current_counter_ = 0;
    own_frequency_ = static_cast<double>(tvn::platform::PerformanceFrequency());
    own_time_ = tvn::platform::ReadWallClock();
    own_counter_ = tvn::platform::PerformanceCounter();

    bool created = false;
    auto mapping = tvn::platform::SharedMemory::OpenExisting(object_name_);
    if (mapping) {
        DebugOutput(texts::kConnectingTimebase);
    } else {
        DebugOutput(texts::kAllocatingTimebase);
        mapping = tvn::platform::SharedMemory::Create(object_name_, kObjectSize);
        if (!mapping) {
            DebugOutput(texts::kTimebaseNotCreated);
            return;
        }
        // Another process may have created it in the meantime: then its reference stands.
        created = mapping->created();
    }
    auto view = mapping->Map(kViewSize);
    if (!view) {
        DebugOutput(texts::kTimebaseNotMapped);
        return;
    }
    mapping_ = std::move(mapping);
    view_ = std::move(view);

    std::atomic_ref<uint8_t> users(view_->data()[kUserCountOffset]);
    if (created) {
        users.store(0);
        WriteField(view_->data(), kFrequencyOffset, own_frequency_);
        SetTimebaseReference();
    }
    users.fetch_add(1);
}

void SharedTimebase::SetTimebaseReference() {
    // The two readings follow each other directly, so that the pair describes one instant.
    const tvn::platform::WallClock now = tvn::platform::ReadWallClock();
    const int64_t counter = tvn::platform::PerformanceCounter();

    // StampAt reads the seconds at offset 0 and the milliseconds at offset 4, so this layout must
    // agree with it and with every process that shares the object. Zeroing first gives the unused
    // bytes a defined value.
    uint8_t record[kReferenceTimeSize] = {};
    WriteField(record, 0, now.seconds);
    WriteField(record, 4, now.milliseconds);
    WriteField(record, 6, now.timezone_minutes);
    WriteField(record, 8, now.daylight);
    std::memcpy(view_->data() + kReferenceTimeOffset, record, sizeof record);
    WriteField(view_->data(), kReferenceCounterOffset, counter);
}

void SharedTimebase::DetachSharedTimebase() {
    // Without a view there is nothing to give back, so a repeated detach does not lower the count
    // again.
    if (!view_) return;
    std::atomic_ref<uint8_t> users(view_->data()[kUserCountOffset]);
    uint8_t count = users.load();
    // A failed exchange reloads count, and the loop tries again with the new number. It stops at
    // 0, so the count cannot wrap round to 255.
    while (count > 0 && !users.compare_exchange_weak(count, static_cast<uint8_t>(count - 1))) {
    }
    // Each object releases its own view and handle: the object itself lives on for as long as
    // any other holder keeps it open.
    view_.reset();
    mapping_.reset();
}

bool SharedTimebase::GetTimebaseStamp(int32_t& seconds, uint16_t& milliseconds,
                                      uint16_t& microseconds) {
    current_counter_ = tvn::platform::PerformanceCounter();
    // The reading is kept in current_counter_, so it remains the one that belongs to the stamp
    // just returned.
    const TimebaseStamp stamp = StampAt(current_counter_);
    seconds = stamp.seconds;
    milliseconds = stamp.milliseconds;
    microseconds = stamp.microseconds;
    return true;
}

TimebaseStamp SharedTimebase::StampAt(int64_t counter) const {
    if (view_) {
        const uint8_t* record = view_->data();
        const auto frequency = ReadField<double>(record, kFrequencyOffset);
        // Checked at each stamp, not once at attach, so a record that was still being set up is
        // taken into use as soon as its frequency is there.
        if (UsableFrequency(frequency)) {
            return Convert(counter, ReadField<int64_t>(record, kReferenceCounterOffset), frequency,
                           ReadField<int32_t>(record, kReferenceTimeOffset),
                           ReadField<uint16_t>(record, kReferenceTimeOffset + 4));
        }
    }
    return Convert(counter, own_counter_, own_frequency_, own_time_.seconds,
                   own_time_.milliseconds);
}

TimebaseStamp SharedTimebase::Convert(int64_t c, int64_t r, double f, int32_t s, uint16_t m) {
    // Without a usable frequency the elapsed time cannot be measured, and the reference time
    // itself is returned.
    if (!UsableFrequency(f)) return {s, m, 0};
    // Differences of arbitrary readings wrap instead of overflowing.
    const auto elapsed = static_cast<int64_t>(static_cast<uint64_t>(c) - static_cast<uint64_t>(r));
    // At low frequencies the quotient may reach the limits of 64 bits; the clamp keeps the cast
    // defined and leaves room to add s.
    const double whole = std::clamp(static_cast<double>(elapsed) / f, -9e18, 9e18);
    int64_t seconds = static_cast<int64_t>(whole) + s;

    const auto counts = static_cast<int64_t>(f);
    const int64_t remainder = elapsed % counts;
    // At 10000000 counts per second, 25001234 elapsed counts give 2 whole seconds and a remainder
    // of 5001234, which makes 500123 microseconds.
    const auto micro = static_cast<uint32_t>(remainder * 1000000 / counts);

    auto milliseconds = static_cast<uint16_t>(m + micro / 1000);
    // With m at 600 the same example reaches 1100 milliseconds: one more second, 100 milliseconds
    // and 123 microseconds. For a counter at or after the reference and m up to 999 the sum is at
    // most 1998, so one carry is enough.
    if (milliseconds > 999) {
        ++seconds;
        milliseconds = static_cast<uint16_t>(milliseconds - 1000);
    }
    return {static_cast<int32_t>(seconds), milliseconds, static_cast<uint16_t>(micro % 1000)};
}
