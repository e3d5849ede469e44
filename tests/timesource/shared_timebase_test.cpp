/*
 * Checks how SharedTimebase turns performance counter readings into wall-clock stamps, and how
 * several users share one reference. Each attached instance works from a named shared memory
 * record holding a frequency, a reference time, the counter value taken with it and a user count.
 * The tests look at that record through Record, a separate mapping of the same name, which can be
 * opened only after some instance has attached. Agreement between instances and between processes
 * is shown by taking stamps in turn and requiring that they never run backwards.
 */
#include "timesource/shared_timebase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/clock.h"
#include "platform/current_process.h"
#include "platform/debug_output.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "support/test_environment.h"

namespace {

using tvn::platform::MappedView;
using tvn::platform::SharedMemory;

using Time = std::tuple<int32_t, uint16_t, uint16_t>;

// The tuple compares seconds first, then milliseconds, then microseconds, so the tests can order
// stamps in time with EXPECT_LE. A stamp reported as failed marks the test as failed but does not
// end it.
Time Stamp(SharedTimebase& timebase) {
    int32_t seconds = 0;
    uint16_t milliseconds = 0;
    uint16_t microseconds = 0;
    EXPECT_TRUE(timebase.GetTimebaseStamp(seconds, milliseconds, microseconds));
    return {seconds, milliseconds, microseconds};
}

Time TimeOf(const TimebaseStamp& stamp) {
    return {stamp.seconds, stamp.milliseconds, stamp.microseconds};
}

// The record as the test sees it through a view of its own.
struct Record {
    // Opens memory that must exist already and never creates it, so an instance has to attach
    // first. If the name cannot be opened, view stays null.
    explicit Record(const std::string& name)
        : memory(SharedMemory::OpenExisting(name)),
          view(memory ? memory->Map(SharedTimebase::kViewSize) : nullptr) {}
    uint8_t users() const { return view->data()[SharedTimebase::kUserCountOffset]; }
    // Copies one run of bytes from the frequency to the end of the eight-byte counter, with the
    // reference time in between. The user count has to lie outside this run, because the tests
    // expect these bytes to stay equal while the count changes.
    std::vector<uint8_t> Reference() const {
        return {view->data() + SharedTimebase::kFrequencyOffset,
                view->data() + SharedTimebase::kReferenceCounterOffset + 8};
    }
    template <typename T>
    T Read(std::size_t offset) const {
        T value;
        // Copying the bytes puts no alignment demand on the offset, which a cast pointer would.
        std::memcpy(&value, view->data() + offset, sizeof value);
        return value;
    }
    // The type of the argument decides how many bytes are overwritten: a uint16_t changes two,
    // while a plain int literal would change four and spill into the next field.
    template <typename T>
    void Write(std::size_t offset, T value) {
        std::memcpy(view->data() + offset, &value, sizeof value);
    }

    // Declared before view because the constructor maps view from it; destruction runs the other
    // way, so the view goes first.
    std::unique_ptr<SharedMemory> memory;
    std::unique_ptr<MappedView> view;
};

// The frequency is in counter ticks per second and elapsed in ticks; seconds and milliseconds are
// the reference time the elapsed ticks are added to.
struct ConvertCase {
    double frequency;
    int64_t elapsed;
    int32_t seconds;
    uint16_t milliseconds;
    Time want;
};

class TimebaseConvertTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(TimebaseConvertTest, AddsTheElapsedCounterTimeToTheReference) {
    const ConvertCase& c = GetParam();
    // A reference other than zero shows that only the distance between the two counter values
    // matters.
    constexpr int64_t kReference = 123456789;
    EXPECT_EQ(TimeOf(SharedTimebase::Convert(kReference + c.elapsed, kReference, c.frequency,
                                             c.seconds, c.milliseconds)),
              c.want);
}

// The stamp reads the reference from the shared record, at the documented offsets.
TEST_P(TimebaseConvertTest, ReadsTheReferenceFromTheSharedRecord) {
    const ConvertCase& c = GetParam();
    const std::string name = tvn::test::UniqueObjectName("timebase");
    SharedTimebase timebase(name);
    // Attaching creates the record and fills it with a current reference, so the test's own values
    // must be written afterwards or they would be overwritten.
    timebase.AttachSharedTimebase();
    Record record(name);
    ASSERT_NE(record.view, nullptr);
    // A negative counter shows that the stored value is read back as a signed 64-bit number.
    constexpr int64_t kReference = -5000;
    record.Write(SharedTimebase::kFrequencyOffset, c.frequency);
    record.Write(SharedTimebase::kReferenceTimeOffset, c.seconds);
    record.Write(SharedTimebase::kReferenceTimeOffset + 4, c.milliseconds);
    record.Write(SharedTimebase::kReferenceCounterOffset, kReference);
    EXPECT_EQ(TimeOf(timebase.StampAt(kReference + c.elapsed)), c.want);
}

// In the last case the ticks come to one day and 1789772/3579545 s, about 0.14 µs short of half a
// second. Added to 7 s and 500 ms this gives 86407 s and 999999.86 µs, expected as 999 ms and 999
// µs: the fraction is cut off, not rounded up.
INSTANTIATE_TEST_SUITE_P(Cases, TimebaseConvertTest,
                         testing::Values(
                             // 990 ms reference + 15 ms: the next second and 5 ms
                             ConvertCase{10e6, 150000, 1000, 990, Time{1001, 5, 0}},
                             ConvertCase{1e9, 15000000, 1000, 990, Time{1001, 5, 0}},
                             // one second and 250 µs after a whole second
                             ConvertCase{10e6, 10002500, 1000, 0, Time{1001, 0, 250}},
                             ConvertCase{1e9, 1000250000, 1000, 0, Time{1001, 0, 250}},
                             ConvertCase{3579545, 3579545LL * 86400 + 3579545 / 2, 7, 500,
                                         Time{86407, 999, 999}}));

// Zero and negative frequencies must not reach the result. At 1e300 the 1000 ticks are far less
// than a microsecond, so the reference time is also the arithmetic answer.
TEST(TimebaseConvert, UnusableFrequencyGivesTheReferenceTime) {
    for (const double frequency : {0.0, -1.0, 1e300}) {
        EXPECT_EQ(TimeOf(SharedTimebase::Convert(1000, 0, frequency, 42, 7)), Time(42, 7, 0));
    }
}

TEST(SharedTimebaseAttach, CreatorTakesTheReferenceNow) {
    const std::string name = tvn::test::UniqueObjectName("timebase");
    // The capture has to exist before the attach to catch its message.
    tvn::platform::DebugCapture capture;
    // Wall clock and counter are both read before and after the attach, so the values in the
    // record can be checked against bounds without knowing the exact moment.
    const auto wall_before = tvn::platform::ReadWallClock();
    const int64_t counter_before = tvn::platform::PerformanceCounter();
    SharedTimebase timebase(name);
    timebase.AttachSharedTimebase();
    const int64_t counter_after = tvn::platform::PerformanceCounter();
    const auto wall_after = tvn::platform::ReadWallClock();

    EXPECT_TRUE(capture.Contains("Allocating shared timebase"));
    ASSERT_TRUE(timebase.attached());
    Record record(name);
    EXPECT_EQ(record.users(), 1);
    EXPECT_EQ(record.Read<double>(SharedTimebase::kFrequencyOffset),
              static_cast<double>(tvn::platform::PerformanceFrequency()));
    const auto seconds = record.Read<int32_t>(SharedTimebase::kReferenceTimeOffset);
    EXPECT_GE(seconds, wall_before.seconds);
    EXPECT_LE(seconds, wall_after.seconds);
    EXPECT_LE(record.Read<uint16_t>(SharedTimebase::kReferenceTimeOffset + 4), 999);
    EXPECT_EQ(record.Read<int16_t>(SharedTimebase::kReferenceTimeOffset + 6),
              wall_after.timezone_minutes);
    const auto counter = record.Read<int64_t>(SharedTimebase::kReferenceCounterOffset);
    EXPECT_GE(counter, counter_before);
    EXPECT_LE(counter, counter_after);
}

TEST(SharedTimebaseAttach, SecondAttachKeepsTheReferenceAndAgrees) {
    const std::string name = tvn::test::UniqueObjectName("timebase");
    SharedTimebase first(name);
    first.AttachSharedTimebase();
    Record record(name);
    const auto reference = record.Reference();

    tvn::platform::DebugCapture capture;
    {
        SharedTimebase second(name);
        second.AttachSharedTimebase();
        EXPECT_TRUE(capture.Contains("Connecting to shared timebase"));
        EXPECT_EQ(record.Reference(), reference);
        EXPECT_EQ(record.users(), 2);

        // Stamps alternate between the instances, so a differing reference would show as a step
        // backwards in one of the two comparisons. Equal stamps pass, since two calls may fall
        // within the same microsecond.
        const Time a = Stamp(first);
        const Time b = Stamp(second);
        const Time c = Stamp(first);
        EXPECT_LE(a, b);
        EXPECT_LE(b, c);
    }
    // Nothing detached second explicitly: leaving the block destroyed it, and that alone must
    // lower the count.
    EXPECT_EQ(record.users(), 1);
    first.DetachSharedTimebase();
    EXPECT_FALSE(first.attached());
    // The record's own mapping keeps the memory readable after the last user has gone.
    EXPECT_EQ(record.users(), 0);
    // A repeated detach must leave the count alone; lowering an unsigned byte from 0 would give
    // 255.
    first.DetachSharedTimebase();
    EXPECT_EQ(record.users(), 0);
}

// A peer process: attaches to the named timebase and writes what it sees: the user count, the
// reference bytes and a stamp.
const bool kPeerRegistered =
    tvn::test::RegisterChild("timebase-peer", [](const std::vector<std::string>& arguments) {
        // The role receives only the arguments after the --tvn-child one: the timebase name and
        // the output path. Each failure has its own exit code, which the parent sees in place of
        // 0.
        if (arguments.size() != 2) return 2;
        SharedTimebase timebase(arguments[0]);
        timebase.AttachSharedTimebase();
        Record record(arguments[0]);
        if (!timebase.attached() || record.view == nullptr) return 3;
        int32_t seconds = 0;
        uint16_t milliseconds = 0;
        uint16_t microseconds = 0;
        timebase.GetTimebaseStamp(seconds, milliseconds, microseconds);
        std::ofstream out(arguments[1]);
        // The braces turn the byte into an int, so it is written as a number and not as a
        // character.
        out << int{record.users()} << ' ' << seconds << ' ' << milliseconds << ' ' << microseconds;
        for (const uint8_t byte : record.Reference()) out << ' ' << int{byte};
        return out ? 0 : 4;
    });

TEST(SharedTimebaseAttach, AnotherProcessKeepsTheReferenceAndAgrees) {
    const std::string name = tvn::test::UniqueObjectName("timebase");
    const std::string output = tvn::test::ScratchDirectory() + "/" + name + ".txt";
    SharedTimebase timebase(name);
    timebase.AttachSharedTimebase();
    Record record(name);
    const auto reference = record.Reference();

    // Taken before the child starts, as its counterpart is taken after the child has ended, so the
    // peer's stamp must lie between them if both processes use the same reference.
    const Time before = Stamp(timebase);
    tvn::platform::ChildProcess::Options options;
    options.arguments = {"--tvn-child=timebase-peer", name, output};
    auto child =
        tvn::platform::ChildProcess::Spawn(tvn::platform::CurrentExecutablePath(), options);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->Wait(60000), 0);
    const Time after = Stamp(timebase);

    std::ifstream in(output);
    int users = 0;
    int32_t seconds = 0;
    int milliseconds = 0;
    int microseconds = 0;
    in >> users >> seconds >> milliseconds >> microseconds;
    std::vector<uint8_t> peer_reference;
    // Reading stops at the end of the file, so a missing or extra byte shows up as a difference in
    // the vector comparison.
    for (int byte = 0; in >> byte;) peer_reference.push_back(static_cast<uint8_t>(byte));

    EXPECT_EQ(users, 2);
    EXPECT_EQ(peer_reference, reference);
    const Time peer(seconds, static_cast<uint16_t>(milliseconds),
                    static_cast<uint16_t>(microseconds));
    EXPECT_LE(before, peer);
    EXPECT_LE(peer, after);
    EXPECT_EQ(record.users(), 1);  // the peer detached when it ended
}

TEST(SharedTimebaseAttach, FailedAttachStillStamps) {
    tvn::platform::DebugCapture capture;
    SharedTimebase timebase(std::string(400, 'n'));  // no system accepts such a name
    const auto wall_before = tvn::platform::ReadWallClock();
    timebase.AttachSharedTimebase();
    EXPECT_TRUE(capture.Contains("Critical Error : could not create shared timebase"));
    EXPECT_FALSE(timebase.attached());

    const Time a = Stamp(timebase);
    const auto wall_after = tvn::platform::ReadWallClock();
    const Time b = Stamp(timebase);
    EXPECT_LE(a, b);
    EXPECT_GE(std::get<0>(a), wall_before.seconds);
    // The extra second leaves room for a stamp slightly ahead of the wall clock reading.
    EXPECT_LE(std::get<0>(a), wall_after.seconds + 1);
    // Detaching after a failed attach has nothing to undo and must simply return.
    timebase.DetachSharedTimebase();
}

}  // namespace
