/*
 * Puts a frame buffer list through allocation, queueing, reading, grab start and stop, and time
 * stamping, all on the test's own thread. QueueNextBuffer takes a buffer from free to queued,
 * CommitFilledBuffer takes it on to filled, GetNextImage makes the oldest filled one current, and
 * ReleaseCurrentImage returns it to free. GetBufferCount covers the free and filled lists but not
 * the queued one. With no other thread to end a wait, a test must not queue more buffers than are
 * free or read more images than are filled.
 */
#include "buffers/triple_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "buffers/test_list.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/test_environment.h"
#include "timesource/shared_timebase.h"

namespace {

// Tuples compare element by element, so seconds decide first, then milliseconds, then
// microseconds: the order of two results is their order in time.
std::tuple<int32_t, uint16_t, uint16_t> TimeOf(const ImageHeader& header) {
    return {header.seconds, header.milliseconds, header.microseconds};
}

// Reads the clock in the same form as TimeOf, so a stamp in a header can be compared with the time
// before and after a call. The tests attach the clock before they use this.
std::tuple<int32_t, uint16_t, uint16_t> Now(SharedTimebase& clock) {
    ImageHeader header{};
    clock.GetTimebaseStamp(header.seconds, header.milliseconds, header.microseconds);
    return TimeOf(header);
}

// Queues `count` buffers and commits them, as the stream thread would.
void QueueAndCommit(TestList& list, int count) {
    // The result says whether the call had to wait, not whether it queued something. A failed
    // ASSERT here leaves only this helper; the calling test runs on.
    for (int i = 0; i < count; ++i) ASSERT_FALSE(list.QueueNextBuffer());
    for (int i = 0; i < count; ++i) ASSERT_TRUE(list.CommitFilledBuffer());
}

// An image size in bytes and the buffer size that must come out of it.
struct SizeCase {
    int64_t image_bytes;
    int64_t allocation;
};

class AllocationSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(AllocationSizeTest, AddsSpareBytesAndRoundsUpTo512) {
    TestList list;
    EXPECT_EQ(list.AllocationSize(GetParam().image_bytes), GetParam().allocation);
}

// The values fit eight spare bytes followed by rounding up: 504 + 8 is exactly 512, while 505 + 8
// = 513 needs 1024. The last case passes the 32-bit range, so the sum has to be made in 64 bits.
INSTANTIATE_TEST_SUITE_P(Sizes, AllocationSizeTest,
                         testing::Values(SizeCase{307200, 307712}, SizeCase{504, 512},
                                         SizeCase{1016, 1024}, SizeCase{505, 1024},
                                         SizeCase{0, 512}, SizeCase{1, 512},
                                         SizeCase{INT32_MAX, 2147484160}));

// Zero and a negative count are both accepted quietly: nothing is thrown and the allocator is not
// called.
class NoAllocationTest : public testing::TestWithParam<int32_t> {};

TEST_P(NoAllocationTest, CountBelowOneAllocatesNothing) {
    TestList list;
    list.AllocateBuffers(GetParam());
    EXPECT_EQ(list.GetBufferCount(), 0);
    EXPECT_TRUE(list.allocated_sizes.empty());
}

INSTANTIATE_TEST_SUITE_P(Counts, NoAllocationTest, testing::Values(0, -1));

TEST(TripleListAllocation, BuffersHaveTheAllocationSizeAndZeroedImageBytes) {
    TestList list;
    list.image_bytes = 1000;
    list.AllocateBuffers(3);
    ASSERT_EQ(list.GetBufferCount(), 3);
    // 1000 + 8 = 1008, rounded up to 1024.
    EXPECT_EQ(list.allocated_sizes, (std::vector<std::size_t>{1024, 1024, 1024}));
    list.ForEachRecord(CTripleList::ListId::kFree, [](CJAIImage& record) {
        const uint8_t* data = record.data();
        EXPECT_EQ(record.GetHeader()->data, data);
        EXPECT_EQ(record.buffer_handle(), nullptr);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(data[i], 0) << i;
        // TestList fills each new block with 0xAA, so a zero can only come from the list's own
        // clearing, which must stop at the image size and not run to the end of the block.
        EXPECT_EQ(data[1000], 0xAA);  // beyond the image: left as allocated
    });
}

TEST(TripleListAllocation, FailedAllocationThrowsAndKeepsTheBuffersMadeSoFar) {
    TestList list;
    // Counted from 0, so two allocations succeed and the third returns null.
    list.fail_allocation = 2;
    try {
        list.AllocateBuffers(4);
        FAIL() << "nothing thrown";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Not Enough memory");
    }
    // The two finished buffers are already in the list when the exception leaves, and they stay
    // usable.
    EXPECT_EQ(list.GetBufferCount(), 2);
}

// The text an allocation throws, or null.
const char* AllocationFailure(TestList& list, int32_t count) {
    try {
        list.AllocateBuffers(count);
    } catch (const char* text) {
        // The pointer is used after the exception is gone, so this relies on the thrown text
        // outliving it, as a string literal does.
        return text;
    }
    return nullptr;
}

// Memory that is promised but cannot be backed ends the process later: all buffers together,
// those made before included, must fit the machine's physical memory, or none is made.
TEST(TripleListAllocation, TotalBeyondThePhysicalMemoryIsRefusedBeforeAnyIsMade) {
    TestList list;
    list.image_bytes = 1000;  // 1024 bytes a buffer
    list.physical_memory = 4096;
    // 5 x 1024 = 5120 is more than 4096. The total is checked up front, so not even the four that
    // would fit are made.
    EXPECT_STREQ(AllocationFailure(list, 5), "Not Enough memory");
    EXPECT_TRUE(list.allocated_sizes.empty());
    ASSERT_EQ(AllocationFailure(list, 3), nullptr);
    list.StartGrab();
    list.QueueNextBuffer();  // queued buffers count too
    // Two free, one queued and two new buffers make 5120 bytes again. GetBufferCount alone would
    // miss the queued one and let 4096 through.
    EXPECT_STREQ(AllocationFailure(list, 2), "Not Enough memory");
    EXPECT_EQ(list.allocated_sizes.size(), 3u);
    // The fourth buffer brings the total to exactly 4096: the limit itself is still allowed.
    EXPECT_EQ(AllocationFailure(list, 1), nullptr);
    EXPECT_STREQ(AllocationFailure(list, 32767), "Not Enough memory");
    EXPECT_EQ(list.allocated_sizes.size(), 4u);
}

// A buffer holds at most 2^31 - 1 bytes (the host's and the stream's sizes are 32-bit).
TEST(TripleListAllocation, ImageBeyondTheLargestBufferIsRefused) {
    // The first size is the smallest refused: with the spare bytes it is 2^31 - 1, which rounds up
    // to 2^31, one too many. 2^32 would turn into 0 if it were cut to 32 bits.
    for (const int64_t bytes : {int64_t{INT32_MAX} - 8, int64_t{1} << 32, int64_t{1} << 62}) {
        SCOPED_TRACE(bytes);
        TestList list;
        list.image_bytes = bytes;
        EXPECT_STREQ(AllocationFailure(list, 1), "Not Enough memory");
        EXPECT_TRUE(list.allocated_sizes.empty());
    }
}

// The count has to be read before the old buffers are freed, since freeing them brings it to zero.
TEST(TripleListAllocation, ReallocateKeepsTheCountAtTheNewSize) {
    TestList list;
    list.AllocateBuffers(2);
    list.image_bytes = 307200;
    list.ReallocateBuffers();
    EXPECT_EQ(list.GetBufferCount(), 2);
    EXPECT_EQ(list.allocated_sizes.back(), 307712u);
}

TEST(TripleListQueueing, QueuedBuffersAreNotCounted) {
    TestList list;
    list.AllocateBuffers(4);
    list.StartGrab();
    EXPECT_FALSE(list.QueueNextBuffer());
    EXPECT_FALSE(list.QueueNextBuffer());
    // Two of the four are queued and drop out of the count; the commit below brings one back as a
    // filled buffer.
    EXPECT_EQ(list.GetBufferCount(), 2);
    EXPECT_EQ(list.QueuedCount(), 2u);
    ASSERT_TRUE(list.CommitFilledBuffer());
    EXPECT_EQ(list.GetBufferCount(), 3);
}

TEST(TripleListQueueing, CommitTakesTheOldestQueuedBuffer) {
    TestList list;
    std::vector<uint8_t*> queued;
    // Notes the data pointers in queueing order, the order in which the images must come out.
    list.on_queue = [&](CJAIImage& record) { queued.push_back(record.data()); };
    list.AllocateBuffers(3);
    list.StartGrab();
    QueueAndCommit(list, 3);
    for (uint8_t* data : queued) {
        // Starts as true so that the check below proves the call itself clears the flag.
        bool waited = true;
        ImageHeader* header = list.GetNextImage(waited);
        ASSERT_NE(header, nullptr);
        EXPECT_FALSE(waited);
        EXPECT_EQ(header->data, data);
        // Without the release the next GetNextImage would return this same image again.
        list.ReleaseCurrentImage();
    }
    EXPECT_EQ(list.FreeCount(), 3u);
}

TEST(TripleListQueueing, DeliveredBufferMovesToTheFrontOfTheQueue) {
    TestList list;
    std::vector<uint8_t*> queued;
    list.on_queue = [&](CJAIImage& record) { queued.push_back(record.data()); };
    list.AllocateBuffers(3);
    list.StartGrab();
    for (int i = 0; i < 3; ++i) list.QueueNextBuffer();

    uint8_t unknown[8] = {};
    // A pointer that belongs to no queued buffer gives null and leaves the queue's order as it
    // was.
    EXPECT_EQ(list.MoveQueuedToFront(unknown), nullptr);
    CJAIImage* second = list.MoveQueuedToFront(queued[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->data(), queued[1]);
    ASSERT_TRUE(list.CommitFilledBuffer());

    bool waited = false;
    EXPECT_EQ(list.GetNextImage(waited)->data, queued[1]);
    std::vector<uint8_t*> still_queued;
    list.ForEachRecord(CTripleList::ListId::kQueued,
                       [&](CJAIImage& record) { still_queued.push_back(record.data()); });
    // Only the delivered buffer changed its place; the other two keep their order.
    EXPECT_EQ(still_queued, (std::vector<uint8_t*>{queued[0], queued[2]}));
}

TEST(TripleListReading, SameImageUntilReleasedThenTheNext) {
    TestList list;
    list.AllocateBuffers(2);
    list.StartGrab();
    QueueAndCommit(list, 2);
    bool waited = true;
    ImageHeader* first = list.GetNextImage(waited);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(waited);
    // Asking again does not move on: the current image stays current until it is released, deleted
    // or the read position is reset.
    EXPECT_EQ(list.GetNextImage(waited), first);
    list.ReleaseCurrentImage();
    ImageHeader* second = list.GetNextImage(waited);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Only the first image was released; the second is still held in the filled list.
    EXPECT_EQ(list.FreeCount(), 1u);
}

TEST(TripleListReading, ReleaseOrDeleteWithoutCurrentImageDoNothing) {
    TestList list;
    list.AllocateBuffers(2);
    list.StartGrab();
    QueueAndCommit(list, 2);
    list.ReleaseCurrentImage();
    list.DeleteCurrentImage();
    EXPECT_EQ(list.FilledCount(), 2u);
    EXPECT_EQ(list.GetBufferCount(), 2);

    bool waited = false;
    list.GetNextImage(waited);
    // Forgets the current image without releasing it, so the release that follows finds nothing to
    // return and both images stay filled.
    list.ResetReadPosition();
    list.ReleaseCurrentImage();
    EXPECT_EQ(list.FilledCount(), 2u);
}

TEST(TripleListReading, DeleteCurrentImageRemovesTheBuffer) {
    TestList list;
    list.AllocateBuffers(3);
    list.StartGrab();
    QueueAndCommit(list, 2);
    bool waited = false;
    ImageHeader* first = list.GetNextImage(waited);
    // Copied before the deletion, so that the comparison below need not read the header of a
    // deleted buffer.
    const uint8_t* first_data = first->data;
    list.DeleteCurrentImage();
    // One filled and one free buffer remain of the three: the deleted one does not go back to the
    // free list.
    EXPECT_EQ(list.GetBufferCount(), 2);
    EXPECT_NE(list.GetNextImage(waited)->data, first_data);
}

TEST(TripleListReading, ReleaseAllReturnsEveryImageOldestFirst) {
    TestList list;
    std::vector<uint8_t*> queued;
    list.on_queue = [&](CJAIImage& record) { queued.push_back(record.data()); };
    list.AllocateBuffers(3);
    list.StartGrab();
    QueueAndCommit(list, 3);
    bool waited = false;
    list.GetNextImage(waited);
    list.ReleaseAllImages();
    EXPECT_EQ(list.FilledCount(), 0u);
    std::vector<uint8_t*> free;
    list.ForEachRecord(CTripleList::ListId::kFree,
                       [&](CJAIImage& record) { free.push_back(record.data()); });
    // The free list was empty, so it now holds the buffers in the order they were queued, the
    // current image included.
    EXPECT_EQ(free, queued);
    list.ReleaseCurrentImage();  // the read position was cleared
    EXPECT_EQ(list.FreeCount(), 3u);
}

TEST(TripleListReading, FreeBuffersLeavesQueuedBuffersAlone) {
    TestList list;
    list.AllocateBuffers(4);
    list.StartGrab();
    QueueAndCommit(list, 2);
    list.QueueNextBuffer();
    bool waited = false;
    list.GetNextImage(waited);
    list.FreeBuffers();
    // Of the four buffers, two are filled (one of them current), one is free and one is queued.
    // The first three go; the stream may still be writing to the queued one.
    EXPECT_EQ(list.GetBufferCount(), 0);
    EXPECT_EQ(list.QueuedCount(), 1u);
    list.ReleaseCurrentImage();  // the read position was cleared
    list.StopGrab();
    // The stop moves the surviving queued buffer to the filled list, where it is counted again.
    EXPECT_EQ(list.GetBufferCount(), 1);
}

TEST(TripleListGrab, StartReturnsEveryBufferAndCountsAllThreeLists) {
    TestList list;
    list.AllocateBuffers(5);
    list.StartGrab();
    QueueAndCommit(list, 3);
    list.QueueNextBuffer();
    EXPECT_EQ(list.GetMaximumUsage(), 3);
    EXPECT_EQ(list.time_source_loads, 1);

    list.StartGrab();
    EXPECT_EQ(list.GetBufferTotal(), 5);
    EXPECT_EQ(list.FreeCount(), 5u);
    EXPECT_EQ(list.QueuedCount(), 0u);
    EXPECT_EQ(list.FilledCount(), 0u);
    // The start first commits the queued buffer, which makes four filled, then frees them all and
    // resets the maximum. The current usage is not reset and keeps that 4.
    EXPECT_EQ(list.GetMaximumUsage(), 0);
    EXPECT_EQ(list.GetCurrentUsage(), 4);  // from the last commit of the queued buffer
    EXPECT_EQ(list.time_source_loads, 2);
}

TEST(TripleListGrab, StopCommitsQueuedBuffersWithTheStopTime) {
    SharedTimebase clock;
    clock.AttachSharedTimebase();
    TestList list;
    list.AllocateBuffers(5);
    list.StartGrab();
    QueueAndCommit(list, 1);
    for (int i = 0; i < 3; ++i) list.QueueNextBuffer();

    // The stop is enclosed by two clock readings, so each stamp it gives must lie between them,
    // ends included.
    const auto before = Now(clock);
    list.StopGrab();
    const auto after = Now(clock);

    EXPECT_EQ(list.QueuedCount(), 0u);
    EXPECT_EQ(list.FilledCount(), 4u);
    EXPECT_EQ(list.GetCurrentUsage(), 4);
    EXPECT_EQ(list.GetMaximumUsage(), 4);
    bool waited = false;
    // This image was stamped before the first reading and would fail the comparison, so it is
    // passed over.
    list.GetNextImage(waited);
    list.ReleaseCurrentImage();  // the image committed before the stop
    for (int i = 0; i < 3; ++i) {
        const ImageHeader* header = list.GetNextImage(waited);
        ASSERT_NE(header, nullptr);
        EXPECT_LE(before, TimeOf(*header));
        EXPECT_GE(after, TimeOf(*header));
        list.ReleaseCurrentImage();
    }
}

TEST(TripleListGrab, QueuedBufferWithoutDataEndsTheDrainingLoops) {
    TestList list;
    CJAIImage* emptied = nullptr;
    list.on_queue = [&](CJAIImage& record) { emptied = &record; };
    list.AllocateBuffers(2);
    list.StartGrab();
    list.QueueNextBuffer();
    // Takes the data from the buffer at the head of the queue. Draining must go by whether a
    // record is queued, not by whether it has data, or it would stop here or never end.
    emptied->FreeData();
    list.QueueNextBuffer();

    list.StopGrab();
    EXPECT_EQ(list.QueuedCount(), 0u);
    EXPECT_EQ(list.FilledCount(), 2u);
    bool waited = false;
    const ImageHeader* header = list.GetNextImage(waited);
    EXPECT_EQ(header->data, nullptr);
    // The buffer without data is still handed over as filled, but its header keeps its zero time.
    EXPECT_EQ(TimeOf(*header), std::make_tuple(0, 0, 0));  // not stamped
    list.StartGrab();
    EXPECT_EQ(list.FreeCount(), 2u);
}

TEST(TripleListTimeSource, CorrectionsFollowThePlugInInOrder) {
    TestList list;
    FakeTimeSource::Calls calls;
    auto source = std::make_unique<FakeTimeSource>(calls);
    source->sets_time = true;
    source->time.seconds = 10;
    list.time_sources().SetTimeSource(std::move(source));
    // The plug-in sets 10 s; one microsecond less is 9 s, 999 ms and 999 us, so the borrow runs
    // through all three fields.
    list.time_sources().SetTimeOffset(-1);
    list.time_sources().SetTimeCodeOffset(1);
    list.AllocateBuffers(1);
    list.StartGrab();
    list.on_queue = [](CJAIImage& record) {
        // The lowest byte holds the frames and the highest the hours, two decimal digits each. One
        // frame more than 29 carries into the seconds, as at 30 frames a second.
        const uint8_t code[4] = {0x29, 0x30, 0x20, 0x10};  // 10:20:30:29
        std::memcpy(record.data(), code, sizeof code);
    };
    list.QueueNextBuffer();
    ASSERT_TRUE(list.CommitFilledBuffer());
    list.StopGrab();

    bool waited = false;
    const ImageHeader* header = list.GetNextImage(waited);
    EXPECT_EQ(TimeOf(*header), std::make_tuple(9, 999, 999));
    const uint8_t expected[4] = {0x00, 0x31, 0x20, 0x10};  // 10:20:31:00
    EXPECT_EQ(std::memcmp(header->data, expected, 4), 0);
    // One grab with one image makes one call of each kind.
    EXPECT_EQ(calls.processed, 1);
    EXPECT_EQ(calls.cleared, 1);
    EXPECT_EQ(calls.uninitialized, 1);
}

TEST(TripleListTimeSource, ThrowingPlugInIsDeletedAndStampingGoesOn) {
    SharedTimebase clock;
    clock.AttachSharedTimebase();
    TestList list;
    FakeTimeSource::Calls calls;
    auto source = std::make_unique<FakeTimeSource>(calls);
    source->throws = true;
    list.time_sources().SetTimeSource(std::move(source));
    list.AllocateBuffers(2);
    list.StartGrab();
    list.QueueNextBuffer();
    list.QueueNextBuffer();

    const auto before = Now(clock);
    // The plug-in's exception does not reach the caller: the commit still succeeds, and the
    // plug-in is gone when it returns.
    ASSERT_TRUE(list.CommitFilledBuffer());
    EXPECT_TRUE(calls.destroyed);
    EXPECT_EQ(list.time_sources().TimeSource(), nullptr);
    ASSERT_TRUE(list.CommitFilledBuffer());
    // Still 1 after two commits: the second frame was stamped without the plug-in.
    EXPECT_EQ(calls.processed, 1);

    bool waited = false;
    for (int i = 0; i < 2; ++i) {
        const ImageHeader* header = list.GetNextImage(waited);
        // Holds for both images, so even the frame on which the plug-in threw got a time from the
        // clock.
        EXPECT_LE(before, TimeOf(*header));
        list.ReleaseCurrentImage();
    }
}

}  // namespace
