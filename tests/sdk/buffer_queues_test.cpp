// The buffer queues every backend's data stream keeps, alone: the rules of the contract's
// queues, and a backend's delivery thread beside the user's threads.

#include "sdk/common/buffer_queues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace tvn::sdk::test {
namespace {

// What a backend keeps of its own for a buffer: whether it still holds it.
struct BackendData {
    // Starts false, so a buffer can be revoked until a test sets it. The revocation test sets it
    // on one buffer, and its in_use callback reads it back.
    bool holds = false;
};
using Queues = BufferQueues<BackendData>;
using Lock = Queues::Lock;

constexpr uint32_t kPatienceMs = 10000;  // a wait that ends long before, unless a wake-up is lost
// Leaves room for the 8-byte frame number that the delivery thread writes at the start of each
// buffer it fills.
constexpr uint32_t kBytes = 64;

// A stream's queues with `count` announced buffers and the new-buffer event registered.
class Stream {
public:
    // memory_ gets its full size here and is not resized afterwards, so the block pointers handed
    // to Announce stay valid as long as the stream. The address of the block doubles as the
    // buffer's private pointer. The checks are EXPECT because gtest's ASSERT macros return from
    // the function, which a constructor does not allow.
    explicit Stream(int count) : memory_(count, std::vector<uint8_t>(kBytes)) {
        for (auto& block : memory_) {
            uintptr_t handle = 0;
            EXPECT_EQ(queues.Announce(block.data(), kBytes, &block, handle), J_OK);
            handles_.push_back(handle);
        }
        // The number stored in registration_ is what Fetch must present later; a different number
        // is refused. A test that registers another event has to unregister this one first.
        EXPECT_EQ(queues.RegisterEvent(J_EVENT_NEW_BUFFER, event.native_handle(), registration_),
                  J_OK);
    }

    uintptr_t handle(int buffer) const { return handles_.at(buffer); }
    uint8_t* data(int buffer) { return memory_.at(buffer).data(); }
    // Turns a handle back into the buffer's index in announcing order, so that tests can compare
    // plain numbers. A handle that is not among this stream's gives -1.
    int BufferOf(uintptr_t handle) const {
        for (size_t i = 0; i < handles_.size(); ++i) {
            if (handles_[i] == handle) return static_cast<int>(i);
        }
        return -1;
    }

    J_Status Queue(int buffer) { return queues.Queue(handle(buffer), Recorder()); }
    // The buffers a flush queued, in the order it queued them.
    std::vector<int> Flush(uint32_t operation, J_Status expected = J_OK) {
        // Queue records into the same list, so without this a flush would also report earlier
        // buffers: after Arrange the list already holds 3, 4, 2, 1.
        queued_now_.clear();
        EXPECT_EQ(queues.Flush(operation, Recorder()), expected);
        return queued_now_;
    }

    // The backend's delivery: the oldest queued buffer is filled with frame `frame_id`.
    int TakeOldest() {
        // Position 0 is the head of the input queue. The buffer taken is then in no queue and
        // counts as being filled until Deliver hands it over. The lock ends with this method, so
        // that Deliver can take it again.
        const Lock lock = queues.Hold();
        return BufferOf(queues.TakeQueued(lock, 0));
    }
    bool Deliver(int buffer, uint64_t frame_id) {
        const Lock lock = queues.Hold();
        FrameInfo frame;
        frame.frame_id = frame_id;
        return queues.Deliver(lock, handle(buffer), frame);
    }
    // TakeOldest has released the lock before Deliver takes it. There must be a queued buffer: an
    // index of -1 would make handle() throw through at(). A failed ASSERT leaves just this method,
    // and the calling test goes on.
    void Fill(uint64_t frame_id) { ASSERT_TRUE(Deliver(TakeOldest(), frame_id)); }

    // The oldest filled buffer, fetched; -1 when none.
    int Fetch() {
        // Each status other than J_OK becomes -1, so an empty output queue and a refused fetch
        // look alike here. Tests that care about the reason call queues.Fetch themselves.
        J_BufferHandle buffer = nullptr;
        uint32_t size = sizeof(void*);  // a buffer handle is pointer-sized
        if (queues.Fetch(registration_, &buffer, &size) != J_OK) return -1;
        return BufferOf(IdOf(buffer));
    }
    // Every queued buffer in queueing order, taken out to be filled; every filled one fetched.
    std::vector<int> DrainInput() {
        // Taking a buffer out is not followed by a delivery, so the drained buffers stay in the
        // being-filled state. The count is read anew before each step and falls by one with each
        // buffer taken.
        std::vector<int> taken;
        while (Info(J_STREAM_INFO_AWAIT_FILL) != 0) taken.push_back(TakeOldest());
        return taken;
    }
    std::vector<int> DrainOutput() {
        std::vector<int> fetched;
        for (int buffer = Fetch(); buffer >= 0; buffer = Fetch()) fetched.push_back(buffer);
        return fetched;
    }

    uint64_t Info(uint32_t item) const {
        uint64_t value = 0;
        uint32_t size = sizeof value;
        // Stands in for a backend's own counters: 7 frames started and 3 lost. The queues do not
        // count these themselves but ask through this callback, which gets the lock they hold.
        const auto frames = [](const Lock&) { return FrameCounts{7, 3}; };
        EXPECT_EQ(queues.StreamInfo(item, frames, &value, &size), J_OK) << "item " << item;
        return value;
    }
    uint64_t FrameId(int buffer) const {
        uint64_t value = 0;
        uint32_t size = sizeof value;
        EXPECT_EQ(queues.BufferInfo(handle(buffer), J_BUFFER_INFO_FRAME_ID, &value, &size), J_OK);
        return value;
    }
    uint64_t registration() const { return registration_; }

    // The name opens each refusal line the tests look for, as in "TvnTest: J_DataStream_Close
    // refused: ...".
    Queues queues{"TvnTest"};
    // Waiting does not reset it, so tests can poll it with Wait(0) as often as they like. It goes
    // back to unset when the queues reset it, after the last filled buffer is gone.
    platform::ManualResetEvent event;

private:
    // An on_queued that records the buffers as the backend receives them.
    std::function<void(const Lock&, Queues::Buffer&)> Recorder() {
        // Runs while the queues hold their lock, so it must not call a method that takes the lock
        // again. FindHandleOf and BufferOf read just this class's own vectors, which do not change
        // after construction.
        return [this](const Lock&, Queues::Buffer& buffer) {
            queued_now_.push_back(BufferOf(FindHandleOf(buffer)));
        };
    }
    uintptr_t FindHandleOf(const Queues::Buffer& buffer) const {
        // The callback gets the buffer but no handle, so the buffer is recognised by its memory
        // address. That is unambiguous, because the same memory cannot be announced twice.
        for (size_t i = 0; i < memory_.size(); ++i) {
            if (memory_[i].data() == buffer.data) return handles_[i];
        }
        return 0;
    }

    // Index i here and in handles_ means the same buffer, since both are filled in announcing
    // order.
    std::vector<std::vector<uint8_t>> memory_;
    std::vector<uintptr_t> handles_;
    uint64_t registration_ = 0;
    std::vector<int> queued_now_;
};

// Five buffers, one in each place: 0 with the user, 2 and then 1 queued, 3 filled and waiting
// to be fetched (frame 1), 4 being filled.
void Arrange(Stream& stream) {
    // The order matters because Fill and TakeOldest both take the oldest queued buffer. Buffer 3
    // is queued alone and filled, then 4 is queued alone and taken out. With 2 or 1 queued
    // earlier, one of them would be taken in place of 4.
    ASSERT_EQ(stream.Queue(3), J_OK);
    stream.Fill(1);
    ASSERT_EQ(stream.Queue(4), J_OK);
    ASSERT_EQ(stream.TakeOldest(), 4);
    ASSERT_EQ(stream.Queue(2), J_OK);
    ASSERT_EQ(stream.Queue(1), J_OK);
}

TEST(BufferQueues, FlushesMoveBuffersBetweenTheQueuesAndLeaveTheOneBeingFilled) {
    // Buffers already in a queue keep their places and the moved ones go behind them. For
    // J_QUEUE_ALL_TO_INPUT, 2 and 1 stay in front and 0 and 3 follow, giving 2, 1, 0, 3. For
    // J_QUEUE_INPUT_TO_OUTPUT, filled buffer 3 stays first, then come 2 and 1 without a frame, and
    // 4 once it is delivered.
    const struct {
        uint32_t operation;
        std::vector<int> queued;    // handed to the backend by the flush, in order
        std::vector<int> input;     // afterwards, in queueing order
        std::vector<int> output;    // afterwards, oldest first (the filled buffer 4 comes last)
        std::vector<int> unfilled;  // delivered without a frame
    } cases[] = {
        {J_QUEUE_INPUT_TO_OUTPUT, {}, {}, {3, 2, 1, 4}, {2, 1}},
        {J_QUEUE_DISCARD_OUTPUT, {}, {2, 1}, {4}, {}},
        {J_QUEUE_ALL_TO_INPUT, {0, 3}, {2, 1, 0, 3}, {4}, {}},
        {J_QUEUE_UNQUEUED_TO_INPUT, {0}, {2, 1, 0}, {3, 4}, {}},
        {J_QUEUE_DISCARD_ALL, {}, {}, {4}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("operation " + std::to_string(c.operation));
        // Each operation starts from a fresh stream, because the checks below empty both queues
        // and deliver buffer 4.
        Stream stream(5);
        Arrange(stream);
        EXPECT_EQ(stream.Flush(c.operation), c.queued);
        // Buffer 4 is not delivered yet at this point, so an output list that begins with 4 means
        // nothing waits now. For J_QUEUE_DISCARD_OUTPUT the list is {4} and the event must be
        // unset; for J_QUEUE_UNQUEUED_TO_INPUT it is {3, 4} and the event must be set.
        EXPECT_EQ(stream.event.Wait(0), !c.output.empty() && c.output.front() != 4)
            << "set exactly while a filled buffer waits";
        // No flush may take away a buffer that is being filled, because the backend is still
        // writing to it. Its delivery after the flush must therefore succeed, whichever operation
        // ran.
        ASSERT_TRUE(stream.Deliver(4, 2)) << "the buffer being filled is the backend's";
        const std::vector<int> fetched = stream.DrainOutput();
        EXPECT_EQ(fetched, c.output);
        EXPECT_FALSE(stream.event.Wait(0));
        // A buffer that reaches the output by a flush carries no image, and frame id 0 tells the
        // user so.
        for (const int buffer : c.unfilled) EXPECT_EQ(stream.FrameId(buffer), 0u) << buffer;
        // Checked last, since draining takes the buffers out. Fetched buffers belong to the user
        // and must not show up here.
        EXPECT_EQ(stream.DrainInput(), c.input);
    }
    Stream stream(5);
    Arrange(stream);
    EXPECT_EQ(stream.Flush(5, J_ERR_INVALID_PARAMETER), std::vector<int>{});
    // Buffers 2 and 1 still wait to be filled and buffer 3 to be fetched, exactly as Arrange left
    // them.
    EXPECT_EQ(stream.Info(J_STREAM_INFO_AWAIT_FILL), 2u) << "an unknown flush changes nothing";
    EXPECT_EQ(stream.Info(J_STREAM_INFO_AWAIT_FETCH), 1u);
}

TEST(BufferQueues, OnlyABufferWithTheUserIsQueued) {
    Stream stream(5);
    Arrange(stream);
    const struct {
        const char* what;
        uintptr_t handle;
        J_Status expected;
    } cases[] = {
        {"unknown", 0x1234, J_ERR_INVALID_HANDLE},
        {"queued", stream.handle(1), J_ERR_WRONG_STATE},
        {"filled", stream.handle(3), J_ERR_WRONG_STATE},
        {"being filled", stream.handle(4), J_ERR_WRONG_STATE},
        {"with the user", stream.handle(0), J_OK},
    };
    for (const auto& c : cases) {
        // Counts the calls of on_queued. A refused buffer must not reach the backend, and an
        // accepted one must reach it once.
        int handed = 0;
        EXPECT_EQ(stream.queues.Queue(c.handle, [&](const Lock&, Queues::Buffer&) { ++handed; }),
                  c.expected)
            << c.what;
        EXPECT_EQ(handed, c.expected == J_OK ? 1 : 0) << c.what;
    }
    // Buffer 1 appears once although the test tried to queue it again, and 3 and 4 do not appear.
    // Buffer 0, the one accepted, is at the end.
    EXPECT_EQ(stream.DrainInput(), (std::vector<int>{2, 1, 0}));
}

TEST(BufferQueues, ARevocationNeedsAStoppedStreamAndABufferInNoQueue) {
    // Arrange uses buffers 0 to 4. The sixth, number 5, stays with the user, so that the backend's
    // hold is the one thing that can refuse its revocation.
    Stream stream(6);
    Arrange(stream);
    // The temporary lock from Hold lives until the end of the full statement, so the assignment
    // also happens under the lock.
    stream.queues.At(stream.queues.Hold(), stream.handle(5)).own.holds = true;
    // Returns the reason for a refusal, or null when the buffer may go. The queues put the text at
    // the end of their refusal line.
    const auto in_use = [](const BackendData& own) {
        return own.holds ? "the test backend holds it" : nullptr;
    };
    const std::string refused = "TvnTest: J_DataStream_RevokeBuffer refused: ";
    // An unknown handle is refused without a line. Queued, filled and being filled share one
    // message, because a flush is the user's way out of the queues in each case.
    const struct {
        const char* what;
        uintptr_t handle;
        J_Status expected;
        std::string line;
    } cases[] = {
        {"unknown", 0x1234, J_ERR_INVALID_HANDLE, ""},
        {"queued", stream.handle(1), J_ERR_WRONG_STATE,
         refused + "the buffer is still queued; flush the queues first"},
        {"filled", stream.handle(3), J_ERR_WRONG_STATE,
         refused + "the buffer is still queued; flush the queues first"},
        {"being filled", stream.handle(4), J_ERR_WRONG_STATE,
         refused + "the buffer is still queued; flush the queues first"},
        {"held by the backend", stream.handle(5), J_ERR_WRONG_STATE,
         refused + "the test backend holds it"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so that Lines() can be compared with exactly the one line,
        // or none, that this call writes.
        platform::DebugCapture capture;
        EXPECT_EQ(stream.queues.Revoke(c.handle, nullptr, nullptr, in_use), c.expected) << c.what;
        EXPECT_EQ(capture.Lines(),
                  c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line})
            << c.what;
    }
    {
        platform::DebugCapture capture;
        ASSERT_EQ(stream.queues.BeginAcquisition(stream.queues.Hold()), J_OK);
        // Buffer 0 is with the user and not held by the backend, so the running acquisition is the
        // sole reason left to refuse it. The same call succeeds below once acquisition has ended.
        EXPECT_EQ(stream.queues.Revoke(stream.handle(0), nullptr, nullptr, in_use),
                  J_ERR_WRONG_STATE);
        EXPECT_TRUE(capture.Contains(refused + "acquisition is still running"));
        stream.queues.EndAcquisition(stream.queues.Hold());
    }
    void* data = nullptr;
    void* private_data = nullptr;
    ASSERT_EQ(stream.queues.Revoke(stream.handle(0), &data, &private_data, in_use), J_OK);
    EXPECT_EQ(data, stream.data(0));
    // The private pointer comes back as it was announced: the address of the buffer's block in
    // memory_, hence not null.
    EXPECT_NE(private_data, nullptr);
    EXPECT_EQ(stream.Info(J_STREAM_INFO_ANNOUNCED), 5u);
    EXPECT_EQ(stream.queues.Revoke(stream.handle(0), nullptr, nullptr, in_use),
              J_ERR_INVALID_HANDLE);
}

TEST(BufferQueues, AnnouncingNeedsNewMemoryBeforeAcquisitionStarts) {
    Stream stream(1);
    std::vector<uint8_t> other(kBytes);
    uintptr_t handle = 0;
    // A make_own that accepts the buffer, so the first three cases fail on their memory argument
    // and not on the backend.
    const auto takes = [](BackendData&) { return true; };
    const struct {
        const char* what;
        void* data;
        uint32_t size;
        std::function<bool(BackendData&)> make_own;
        J_Status expected;
    } cases[] = {
        {"no memory", nullptr, kBytes, takes, J_ERR_INVALID_PARAMETER},
        {"no size", other.data(), 0, takes, J_ERR_INVALID_PARAMETER},
        {"memory announced already", stream.data(0), kBytes, takes, J_ERR_INVALID_PARAMETER},
        {"the backend cannot take it", other.data(), kBytes, [](BackendData&) { return false; },
         J_ERR_ERROR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stream.queues.Announce(c.data, c.size, nullptr, handle, c.make_own), c.expected)
            << c.what;
        // A refused announcement must leave no entry behind, so the count stays at the one buffer
        // from the constructor.
        EXPECT_EQ(stream.Info(J_STREAM_INFO_ANNOUNCED), 1u) << c.what;
    }
    platform::DebugCapture capture;
    ASSERT_EQ(stream.queues.BeginAcquisition(stream.queues.Hold()), J_OK);
    // The memory and size are valid here, which leaves the running acquisition as the reason for
    // the refusal.
    EXPECT_EQ(stream.queues.Announce(other.data(), kBytes, nullptr, handle), J_ERR_WRONG_STATE);
    EXPECT_TRUE(capture.Contains(
        "TvnTest: J_DataStream_AnnounceBuffer refused: buffers are announced before acquisition "
        "starts"));
    stream.queues.EndAcquisition(stream.queues.Hold());
    // This also shows that the refused attempts with the same memory left no trace. Had one of
    // them kept it, this call would fail as memory announced already.
    ASSERT_EQ(stream.queues.Announce(other.data(), kBytes, nullptr, handle), J_OK);
    EXPECT_NE(handle, stream.handle(0));
}

TEST(BufferQueues, AStreamClosesOnlyStoppedAndEmptyAndThenForgetsItsEvent) {
    Stream stream(1);
    platform::DebugCapture capture;
    ASSERT_EQ(stream.queues.BeginAcquisition(stream.queues.Hold()), J_OK);
    EXPECT_EQ(stream.queues.BeginAcquisition(stream.queues.Hold()), J_ERR_WRONG_STATE);
    // Both reasons to refuse apply here, a running acquisition and an announced buffer. The
    // acquisition is reported first; the buffer is named once the acquisition has ended.
    EXPECT_EQ(stream.queues.PrepareClose(), J_ERR_WRONG_STATE);
    EXPECT_TRUE(
        capture.Contains("TvnTest: J_DataStream_Close refused: acquisition is still running"));
    stream.queues.EndAcquisition(stream.queues.Hold());
    EXPECT_EQ(stream.queues.PrepareClose(), J_ERR_WRONG_STATE);
    EXPECT_TRUE(capture.Contains(
        "TvnTest: J_DataStream_Close refused: buffers are still announced; revoke them first"));
    ASSERT_EQ(stream.queues.Revoke(stream.handle(0), nullptr, nullptr), J_OK);
    ASSERT_EQ(stream.queues.PrepareClose(), J_OK);
    J_BufferHandle buffer = nullptr;
    uint32_t size = sizeof(void*);  // a buffer handle is pointer-sized
    // The registration number was valid until the close. The refusal shows that PrepareClose
    // dropped the registration, where an empty queue alone would not prove it.
    EXPECT_EQ(stream.queues.Fetch(stream.registration(), &buffer, &size), J_ERR_WRONG_STATE);
}

TEST(BufferQueues, TheEventIsSetWhileAFilledBufferWaitsAndOnlyWhileRegistered) {
    Stream stream(3);
    platform::ManualResetEvent other;
    uint64_t registration = 0;
    // The constructor has already registered an event, and a stream takes one at a time.
    EXPECT_EQ(stream.queues.RegisterEvent(J_EVENT_NEW_BUFFER, other.native_handle(), registration),
              J_ERR_WRONG_STATE);
    // The arguments are checked before the state: an unknown event type or a null event gives
    // J_ERR_INVALID_PARAMETER even though an event is registered already.
    EXPECT_EQ(stream.queues.RegisterEvent(7, other.native_handle(), registration),
              J_ERR_INVALID_PARAMETER);
    EXPECT_EQ(stream.queues.RegisterEvent(J_EVENT_NEW_BUFFER, nullptr, registration),
              J_ERR_INVALID_PARAMETER);
    EXPECT_EQ(stream.Fetch(), -1) << "nothing filled";
    for (int i = 0; i < 2; ++i) ASSERT_EQ(stream.Queue(i), J_OK);
    stream.Fill(1);
    stream.Fill(2);
    EXPECT_TRUE(stream.event.Wait(0));

    J_BufferHandle buffer = nullptr;
    uint32_t size = 1;
    EXPECT_EQ(stream.queues.Fetch(stream.registration(), &buffer, &size), J_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, sizeof(void*)) << "a buffer handle is pointer-sized";
    size = sizeof(void*);
    // A number that does not belong to the current registration is refused, even with a filled
    // buffer waiting.
    EXPECT_EQ(stream.queues.Fetch(stream.registration() + 1, &buffer, &size), J_ERR_WRONG_STATE);
    EXPECT_EQ(stream.Fetch(), 0) << "the refused fetches took nothing";
    // The first fetch leaves buffer 1 waiting, so the event must stay set; only the next fetch
    // empties the output queue.
    EXPECT_TRUE(stream.event.Wait(0));
    EXPECT_EQ(stream.Fetch(), 1);
    EXPECT_FALSE(stream.event.Wait(0));

    ASSERT_EQ(stream.queues.UnregisterEvent(J_EVENT_NEW_BUFFER), J_OK);
    EXPECT_EQ(stream.queues.UnregisterEvent(J_EVENT_NEW_BUFFER), J_ERR_WRONG_STATE);
    EXPECT_EQ(stream.queues.UnregisterEvent(7), J_ERR_INVALID_PARAMETER);
    // With no event registered a delivery still works, and buffer 2 waits in the output queue for
    // a later registration.
    ASSERT_EQ(stream.Queue(2), J_OK);
    stream.Fill(3);
    EXPECT_FALSE(stream.event.Wait(0)) << "an event no longer registered is never touched";
    // A new registration finds the buffer waiting.
    ASSERT_EQ(stream.queues.RegisterEvent(J_EVENT_NEW_BUFFER, other.native_handle(), registration),
              J_OK);
    EXPECT_TRUE(other.Wait(0));
}

TEST(BufferQueues, InformationComesFromTheQueuesTheFrameAndTheBackendsCounts) {
    Stream stream(3);
    ASSERT_EQ(stream.queues.BeginAcquisition(stream.queues.Hold()), J_OK);
    ASSERT_EQ(stream.Queue(0), J_OK);
    ASSERT_EQ(stream.Queue(1), J_OK);
    ASSERT_EQ(stream.Queue(2), J_OK);
    {
        // A backend that knows which buffer was filled delivers it from the input queue.
        const Lock lock = stream.queues.Hold();
        // Eight different values, so that two exchanged fields would show up in the table of
        // buffer items below.
        const FrameInfo frame{11, 12, 13, 14, 15, 16, 17, 18};
        // Buffer 1 sits between 0 and 2 in the input queue and was not taken out first. Deliver
        // removes it from there, which leaves 0 and 2 in their order.
        ASSERT_TRUE(stream.queues.Deliver(lock, stream.handle(1), frame));
        EXPECT_FALSE(stream.queues.Deliver(lock, stream.handle(1), frame)) << "delivered already";
        EXPECT_EQ(stream.queues.delivered(lock), 1u);
    }
    // Three buffers were queued and one of them delivered, which leaves 1 to fetch and 2 to fill.
    // The 7 and 3 are the fixed counts that Info supplies.
    const struct {
        uint32_t item;
        uint64_t expected;
    } stream_items[] = {
        {J_STREAM_INFO_ANNOUNCED, 3},   {J_STREAM_INFO_DELIVERED, 1},
        {J_STREAM_INFO_STARTED, 7},     {J_STREAM_INFO_LOST, 3},
        {J_STREAM_INFO_AWAIT_FETCH, 1}, {J_STREAM_INFO_AWAIT_FILL, 2},
        {J_STREAM_INFO_IS_GRABBING, 1},
    };
    for (const auto& c : stream_items) EXPECT_EQ(stream.Info(c.item), c.expected) << c.item;
    EXPECT_EQ(stream.DrainInput(), (std::vector<int>{0, 2}));

    const struct {
        uint32_t item;
        uint64_t expected;
        uint32_t bytes;
    } buffer_items[] = {
        {J_BUFFER_INFO_SIZE, kBytes, 4},     {J_BUFFER_INFO_TIMESTAMP, 11, 8},
        {J_BUFFER_INFO_FRAME_ID, 12, 8},     {J_BUFFER_INFO_WIDTH, 13, 4},
        {J_BUFFER_INFO_HEIGHT, 14, 4},       {J_BUFFER_INFO_FILLED_SIZE, 15, 4},
        {J_BUFFER_INFO_PIXEL_FORMAT, 16, 4}, {J_BUFFER_INFO_OFFSET_X, 17, 4},
        {J_BUFFER_INFO_OFFSET_Y, 18, 4},
    };
    for (const auto& c : buffer_items) {
        // Most items write 4 bytes into this 8-byte variable. Starting from 0 keeps the upper half
        // clear, so one comparison serves both sizes on a little-endian machine.
        uint64_t value = 0;
        uint32_t size = sizeof value;
        EXPECT_EQ(stream.queues.BufferInfo(stream.handle(1), c.item, &value, &size), J_OK);
        EXPECT_EQ(size, c.bytes) << c.item;
        EXPECT_EQ(value, c.expected) << c.item;
    }
    void* base = nullptr;
    uint32_t size = sizeof(void*);
    EXPECT_EQ(stream.queues.BufferInfo(stream.handle(1), J_BUFFER_INFO_BASE, &base, &size), J_OK);
    EXPECT_EQ(base, stream.data(1));

    uint64_t value = 0;
    size = sizeof value;
    EXPECT_EQ(stream.queues.BufferInfo(0x1234, J_BUFFER_INFO_SIZE, &value, &size),
              J_ERR_INVALID_HANDLE);
    EXPECT_EQ(stream.queues.BufferInfo(stream.handle(1), 99, &value, &size),
              J_ERR_INVALID_PARAMETER);
    const auto frames = [](const Lock&) { return FrameCounts{}; };
    // The payload size is known to the backend and not to the queues, so they refuse it like the
    // unknown item 99. A backend has to answer it before it passes a request on.
    for (const uint32_t backends_or_unknown : {uint32_t{J_STREAM_INFO_PAYLOAD_SIZE}, 99u}) {
        EXPECT_EQ(stream.queues.StreamInfo(backends_or_unknown, frames, &value, &size),
                  J_ERR_INVALID_PARAMETER);
    }
    // A new acquisition counts its deliveries from 0.
    stream.queues.EndAcquisition(stream.queues.Hold());
    ASSERT_EQ(stream.queues.BeginAcquisition(stream.queues.Hold()), J_OK);
    EXPECT_EQ(stream.Info(J_STREAM_INFO_DELIVERED), 0u);
}

// A backend's delivery thread as the simulated camera runs one: it waits on the queues' lock
// for a queued buffer, fills it without the lock and delivers it.
class DeliveryThread {
public:
    // The thread is started in the body, when the other members are already initialised, because
    // Run uses them at once. It captures this, which is why the class cannot be copied.
    explicit DeliveryThread(Stream& stream) : stream_(stream) {
        thread_ = platform::Thread::Create([this] { Run(); });
    }
    ~DeliveryThread() {
        {
            // Set under the lock, so it cannot slip in between the thread's check of the condition
            // and its going to sleep. Without the lock the wake-up below could be missed and the
            // thread would wait on.
            const Lock lock = stream_.queues.Hold();
            stopping_ = true;
        }
        wake_.notify_all();
        // Has to wait for Run to return, since Run still uses wake_, stopping_ and the stream. The
        // lock must be free by now or the thread could not leave its wait.
        thread_.reset();
    }
    DeliveryThread(const DeliveryThread&) = delete;
    DeliveryThread& operator=(const DeliveryThread&) = delete;

    bool started() const { return thread_ != nullptr; }
    // The on_queued of the user's calls: the thread may be waiting for this buffer.
    auto Wake() {
        // One notification is enough, because a single thread waits on wake_. It is called under
        // the queues' lock, once for each buffer queued.
        return [this](const Lock&, Queues::Buffer&) { wake_.notify_one(); };
    }

private:
    void Run() {
        Lock lock = stream_.queues.Hold();
        uint64_t frame_id = 0;
        while (true) {
            // The condition is checked before the first sleep and after each wake-up, so buffers
            // queued earlier and spurious wake-ups are both handled. The wait releases the queues'
            // lock while it sleeps.
            wake_.wait(lock, [&] { return stopping_ || stream_.queues.queued(lock) != 0; });
            // Checked only here, where the thread has no buffer in hand. Ending it can therefore
            // not leave a buffer in the being-filled state.
            if (stopping_) return;
            const uintptr_t handle = stream_.queues.TakeQueued(lock, 0);
            // The pointer is read under the lock. The memory itself can then be written without
            // it, because a buffer being filled is out of reach for flushes and revocation.
            uint8_t* const data = stream_.queues.At(lock, handle).data;
            lock.unlock();
            // Frames count from 1, so the nth delivered buffer holds n both in its memory and in
            // its frame id.
            ++frame_id;
            std::memcpy(data, &frame_id, sizeof frame_id);
            lock.lock();
            FrameInfo frame;
            frame.frame_id = frame_id;
            stream_.queues.Deliver(lock, handle, frame);
        }
    }

    Stream& stream_;
    std::condition_variable wake_;
    bool stopping_ = false;  // under the queues' lock
    std::unique_ptr<platform::Thread> thread_;
};

// A host thread reading the counts meanwhile, as a statistics display does, until its scope
// ends: whether each count it read was possible.
class CountsReader {
public:
    // No queue can hold more than all the buffers. A count that fell below 0 would appear as a
    // huge unsigned number and be caught by the same comparison.
    CountsReader(const Stream& stream, uint64_t buffers) {
        thread_ = platform::Thread::Create([this, &stream, buffers] {
            while (!done_) {
                if (stream.Info(J_STREAM_INFO_AWAIT_FILL) > buffers ||
                    stream.Info(J_STREAM_INFO_AWAIT_FETCH) > buffers) {
                    possible_ = false;
                }
            }
        });
    }
    ~CountsReader() {
        // Must come before the reset, or the loop would not end and the thread could not be waited
        // for.
        done_ = true;
        thread_.reset();
    }
    CountsReader(const CountsReader&) = delete;
    CountsReader& operator=(const CountsReader&) = delete;

    bool started() const { return thread_ != nullptr; }
    bool possible() const { return possible_; }

private:
    // Atomic, because the test's thread and the reader share both flags without a lock.
    std::atomic<bool> done_{false};
    std::atomic<bool> possible_{true};
    std::unique_ptr<platform::Thread> thread_;
};

TEST(BufferQueuesThreads, EveryFrameIsFetchedOnceInOrderWhileAnotherThreadReadsTheCounts) {
    constexpr int kBuffers = 4;
    constexpr uint64_t kFrames = 5000;
    Stream stream(kBuffers);
    {
        // Declared after the stream and before the reader, so the reader ends first, then the
        // delivery, and the stream outlives both.
        DeliveryThread delivery(stream);
        ASSERT_TRUE(delivery.started());
        const CountsReader reader(stream, kBuffers);
        ASSERT_TRUE(reader.started());
        for (int i = 0; i < kBuffers; ++i) {
            ASSERT_EQ(stream.queues.Queue(stream.handle(i), delivery.Wake()), J_OK);
        }
        // The user's stream thread: waits for the event, fetches, queues the buffer again. A
        // lost wake-up of either side leaves a wait to run out.
        for (uint64_t frame = 1; frame <= kFrames; ++frame) {
            ASSERT_TRUE(stream.event.Wait(kPatienceMs)) << "frame " << frame;
            const int buffer = stream.Fetch();
            // Only this thread fetches, so a set event has to mean that a buffer is there to take.
            ASSERT_GE(buffer, 0) << "the event was set with nothing filled, frame " << frame;
            uint64_t written = 0;
            // Read without the lock: a fetched buffer is the user's alone until it is queued again
            // below.
            std::memcpy(&written, stream.data(buffer), sizeof written);
            ASSERT_EQ(written, frame);
            ASSERT_EQ(stream.FrameId(buffer), frame);
            ASSERT_EQ(stream.queues.Queue(stream.handle(buffer), delivery.Wake()), J_OK);
        }
        EXPECT_TRUE(reader.possible());
    }
    // The delivery thread ends between frames: whatever it delivered after the last fetch waits.
    EXPECT_EQ(stream.Info(J_STREAM_INFO_DELIVERED),
              kFrames + stream.Info(J_STREAM_INFO_AWAIT_FETCH));
    // Each fetched buffer was queued again and the delivery thread ended with none in hand, so all
    // four are in one of the two queues. With two delivered after the last fetch, 5002 were
    // delivered, 2 wait to be fetched and 2 to be filled.
    EXPECT_EQ(stream.Info(J_STREAM_INFO_AWAIT_FETCH) + stream.Info(J_STREAM_INFO_AWAIT_FILL),
              static_cast<uint64_t>(kBuffers));
}

TEST(BufferQueuesThreads, FlushesBesideTheDeliveryThreadLoseNoBuffer) {
    constexpr int kBuffers = 4;
    Stream stream(kBuffers);
    {
        DeliveryThread delivery(stream);
        ASSERT_TRUE(delivery.started());
        for (int round = 0; round < 2000; ++round) {
            ASSERT_EQ(stream.queues.Flush(J_QUEUE_ALL_TO_INPUT, delivery.Wake()), J_OK);
            // May find nothing, depending on how far the delivery thread has come, so the result
            // is not checked.
            if (round % 2 == 0) stream.Fetch();
            // Taking the round modulo 2 and modulo 3 pairs both flushes with and without a fetch:
            // round 0 fetches and discards all, 1 only moves, 2 fetches and moves, 3 only
            // discards.
            ASSERT_EQ(
                stream.queues.Flush(round % 3 == 0 ? J_QUEUE_DISCARD_ALL : J_QUEUE_INPUT_TO_OUTPUT,
                                    delivery.Wake()),
                J_OK);
        }
    }
    // With the delivery thread ended no buffer is being filled: the stop order gives every
    // buffer back.
    stream.Flush(J_QUEUE_INPUT_TO_OUTPUT);
    stream.Flush(J_QUEUE_DISCARD_OUTPUT);
    // A revocation succeeds only for a buffer in no queue and not being filled, so four successes
    // account for every buffer.
    for (int i = 0; i < kBuffers; ++i) {
        EXPECT_EQ(stream.queues.Revoke(stream.handle(i), nullptr, nullptr), J_OK) << i;
    }
    EXPECT_EQ(stream.queues.PrepareClose(), J_OK);
}

}  // namespace
}  // namespace tvn::sdk::test
