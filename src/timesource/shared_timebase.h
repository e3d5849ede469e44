#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/shared_memory.h"
#include "timesource/timesource_texts.h"

// The wall-clock time of an image, to the microsecond.
struct TimebaseStamp {
    int32_t seconds;        // since 1970-01-01 00:00:00 UTC
    uint16_t milliseconds;  // 0 to 999
    uint16_t microseconds;  // 0 to 999
};

// Converts performance-counter readings to wall-clock time against one reference pair (wall
// clock, counter) that lives in named shared memory, so that every frame buffer list of every
// process on the machine stamps against the same reference. The first object to attach on the
// machine creates the record and takes the reference; later ones only count themselves in.
//
// Record layout (packed, little-endian), shared with other processes:
//   0  u8      attached objects over all processes
//   1  double  counter frequency, counts per second
//   9  i32     reference wall clock: seconds since 1970 UTC
//  13  u16     reference wall clock: milliseconds
//  15  i16     time zone, minutes west of UTC
//  17  i16     daylight-saving flag
//  19  2 bytes padding
//  21  i64     counter value read right after the reference wall clock
//
// Attaching, detaching and stamping take no lock; one object must not be stamped from two
// threads at once.
class SharedTimebase {
public:
    static constexpr std::size_t kObjectSize = 4096;
    static constexpr std::size_t kViewSize = 512;
    static constexpr std::size_t kUserCountOffset = 0;
    static constexpr std::size_t kFrequencyOffset = 1;
    static constexpr std::size_t kReferenceTimeOffset = 9;
    static constexpr std::size_t kReferenceTimeSize = 12;
    static constexpr std::size_t kReferenceCounterOffset = 21;

    // object_name: tests use names of their own; the product uses the fixed one.
    explicit SharedTimebase(std::string object_name = tvn::timesource::texts::kTimebaseObject);
    ~SharedTimebase();
    SharedTimebase(const SharedTimebase&) = delete;
    SharedTimebase& operator=(const SharedTimebase&) = delete;

    void AttachSharedTimebase();
    void DetachSharedTimebase();
    // The time now. Always true.
    bool GetTimebaseStamp(int32_t& seconds, uint16_t& milliseconds, uint16_t& microseconds);

    // The time of a given counter reading against the current reference: the shared record's
    // when it is attached and holds a usable frequency, else this object's own reference.
    TimebaseStamp StampAt(int64_t counter) const;
    // The wall-clock time of counter reading c, given the reference counter r, the frequency f
    // and the reference seconds s and milliseconds m.
    static TimebaseStamp Convert(int64_t c, int64_t r, double f, int32_t s, uint16_t m);

    bool attached() const { return view_ != nullptr; }

private:
    void SetTimebaseReference();

    int64_t current_counter_ = 0;  // read by the latest stamp
    std::unique_ptr<tvn::platform::SharedMemory> mapping_;
    std::unique_ptr<tvn::platform::MappedView> view_;
    std::string object_name_;
    // Taken at every attach, so that a list whose record is missing or unusable still stamps.
    tvn::platform::WallClock own_time_{};
    int64_t own_counter_ = 0;
    double own_frequency_ = 0;
};
