/*
 * Wraps the SDK's factory, camera and data stream handles in scoped objects, so a test that ends
 * early still closes what it opened. A test declares a factory, then a camera opened from it, then
 * a grab on that camera, and reverse destruction closes them from the inside out. The grab ties a
 * buffer's memory, its SDK handle and its index together, so tests speak of buffers by number.
 * Constructors and most accessors record failures with non-fatal EXPECT checks, because gtest's
 * ASSERT macros return from the function and cannot be used in constructors or in functions that
 * return a value.
 */
#pragma once

// Small RAII helpers for the tests of the camera SDK contract: each opens what a test needs on
// the simulated camera and closes it in the order the contract fixes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/thread.h"
#include "sdk/jai_factory.h"
#include "sdk/sim/sim_control.h"

namespace tvn::sim::test {

// Handles no call ever gave out.
inline J_FactoryHandle BogusFactory() {
    // Non-null, so a call has to recognise the handle as unknown and cannot reject it as a mere
    // null.
    return reinterpret_cast<J_FactoryHandle>(uintptr_t{12345});
}
inline J_CameraHandle BogusCamera() {
    return reinterpret_cast<J_CameraHandle>(uintptr_t{12345});
}
inline J_NodeHandle BogusNode() {
    return reinterpret_cast<J_NodeHandle>(uintptr_t{12345});
}
inline J_StreamHandle BogusStream() {
    return reinterpret_cast<J_StreamHandle>(uintptr_t{12345});
}
inline J_BufferHandle BogusBuffer() {
    return reinterpret_cast<J_BufferHandle>(uintptr_t{12345});
}
inline J_EventHandle BogusEvent() {
    return reinterpret_cast<J_EventHandle>(uintptr_t{12345});
}

class Factory {
public:
    Factory() {
        EXPECT_EQ(J_Factory_Open("", &handle_), J_OK);
        uint8_t changed = 0;
        // The list is refreshed as part of opening, so a test can count or open cameras straight
        // away.
        EXPECT_EQ(J_Factory_UpdateCameraList(handle_, &changed), J_OK);
    }
    ~Factory() {
        if (handle_ != nullptr) J_Factory_Close(handle_);
    }
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;
    J_FactoryHandle get() const { return handle_; }

private:
    J_FactoryHandle handle_ = nullptr;
};

class Camera {
public:
    // Only the factory's handle is used, and no reference is kept. Declare the camera after its
    // factory so that it is closed first.
    Camera(const Factory& factory, const char* id) {
        EXPECT_EQ(J_Camera_Open(factory.get(), id, &handle_), J_OK) << id;
    }
    ~Camera() {
        // The status is not checked here. A camera whose stream is still open refuses to close, so
        // a Grab on it has to be destroyed before.
        if (handle_ != nullptr) J_Camera_Close(handle_);
    }
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    J_CameraHandle get() const { return handle_; }

    // A failed lookup records a test failure and yields the initial null unless the call wrote
    // something else; Execute, SetInt and Int pass the result straight on.
    J_NodeHandle Node(const char* name) const {
        J_NodeHandle node = nullptr;
        EXPECT_EQ(J_Camera_GetNodeByName(handle_, name, &node), J_OK) << name;
        return node;
    }
    // Returns the status unchecked, so that a test can assert it while Grab's tear-down may ignore
    // it.
    J_Status Execute(const char* name) const { return J_Node_ExecuteCommand(Node(name)); }
    J_Status SetInt(const char* name, int64_t value) const {
        return J_Node_SetValueInt64(Node(name), 0, value);
    }
    int64_t Int(const char* name) const {
        // Stays -1 if the read fails without writing a value, but the EXPECT has marked the test
        // as failed by then.
        int64_t value = -1;
        EXPECT_EQ(J_Node_GetValueInt64(Node(name), 0, &value), J_OK) << name;
        return value;
    }

private:
    J_CameraHandle handle_ = nullptr;
};

// A data stream with announced buffers (each followed by a guard area that must stay untouched),
// the new-buffer event registered and acquisition started. Tear-down follows the contract:
// AcquisitionStop, stop, unregister, flush, revoke, close.
class Grab {
public:
    static constexpr uint8_t kGuard = 0xAB;
    static constexpr uint32_t kGuardBytes = 64;

    // Acquisition is not started here: a test may queue, flush or start the stream by hand before
    // it calls Start.
    Grab(const Camera& camera, int buffers, uint32_t buffer_size)
        : camera_(camera), size_(buffer_size) {
        EXPECT_EQ(J_Camera_CreateDataStream(camera.get(), 0, &stream_), J_OK);
        for (int i = 0; i < buffers; ++i) {
            // Growing the outer vector moves the inner ones, which keep their heap blocks, so
            // addresses already announced stay valid. Only buffer_size bytes are announced; the 64
            // behind them are the guard.
            memory_.push_back(std::vector<uint8_t>(buffer_size + kGuardBytes, kGuard));
            J_BufferHandle handle = nullptr;
            EXPECT_EQ(J_DataStream_AnnounceBuffer(stream_, memory_.back().data(), buffer_size,
                                                  nullptr, &handle),
                      J_OK);
            // Keeps handles_[i] and memory_[i] in step; this index is the buffer number the other
            // methods take and Fetch returns.
            handles_.push_back(handle);
        }
        EXPECT_EQ(J_DataStream_RegisterEvent(stream_, J_EVENT_NEW_BUFFER, event_.native_handle(),
                                             &condition_),
                  J_OK);
    }
    ~Grab() {
        // The statuses up to the flushes are ignored, because a test may never have started
        // acquisition. The revokes and the close are checked, as they succeed only when the
        // earlier steps left nothing running or queued.
        camera_.Execute("AcquisitionStop");
        J_DataStream_StopAcquisition(stream_, J_ACQ_STOP_KILL);
        J_DataStream_UnRegisterEvent(stream_, J_EVENT_NEW_BUFFER);
        J_Event_Close(condition_);
        // A queued buffer cannot be revoked. Buffers still waiting to be filled move to the output
        // queue first, and the second flush then empties that queue, including deliveries nobody
        // fetched.
        J_DataStream_FlushQueue(stream_, J_QUEUE_INPUT_TO_OUTPUT);
        J_DataStream_FlushQueue(stream_, J_QUEUE_DISCARD_OUTPUT);
        for (J_BufferHandle handle : handles_) {
            EXPECT_EQ(J_DataStream_RevokeBuffer(stream_, handle, nullptr, nullptr), J_OK);
        }
        EXPECT_EQ(J_DataStream_Close(stream_), J_OK);
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

    void Start(uint64_t image_count = 0) {
        // The stream is started before the camera is told to send, so it is ready for the first
        // frame.
        EXPECT_EQ(J_DataStream_StartAcquisition(stream_, J_ACQ_START_NEXT_FRAME, image_count),
                  J_OK);
        EXPECT_EQ(camera_.Execute("AcquisitionStart"), J_OK);
    }
    J_Status Queue(int buffer) { return J_DataStream_QueueBuffer(stream_, handles_[buffer]); }

    // Waits for a delivered buffer and takes it; -1 when none came.
    int Fetch() {
        // The event is not reset here: it stays set while delivered buffers wait, so a second
        // Fetch returns at once if another buffer is there.
        if (!event_.Wait(kPatience)) return -1;
        J_BufferHandle handle = nullptr;
        uint32_t size = sizeof(void*);  // a buffer handle is pointer-sized
        if (J_Event_GetData(condition_, &handle, &size) != J_OK) return -1;
        for (size_t i = 0; i < handles_.size(); ++i) {
            if (handles_[i] == handle) return static_cast<int>(i);
        }
        return -1;
    }

    uint64_t CounterIn(int buffer) const {
        uint64_t counter = 0;
        // Copied bytewise, since the counter's place in the image need not be aligned for a
        // uint64_t.
        std::memcpy(&counter, memory_[buffer].data() + kFrameCounterOffset, sizeof counter);
        return counter;
    }
    uint64_t FrameId(int buffer) const {
        return BufferInfo<uint64_t>(buffer, J_BUFFER_INFO_FRAME_ID);
    }
    // T must be as wide as the item: the call gets its size and refuses one that is too small. A
    // refused call records a failure.
    template <typename T>
    T BufferInfo(int buffer, uint32_t item) const {
        T value{};
        uint32_t size = sizeof value;
        EXPECT_EQ(J_DataStream_GetBufferInfo(stream_, handles_[buffer], item, &value, &size), J_OK);
        return value;
    }
    uint64_t StreamInfo(uint32_t item) const {
        uint64_t value = 0;
        uint32_t size = sizeof value;
        EXPECT_EQ(J_DataStream_GetStreamInfo(stream_, item, &value, &size), J_OK);
        return value;
    }
    bool GuardIntact(int buffer) const {
        const std::vector<uint8_t>& bytes = memory_[buffer];
        // Starts at the first byte not announced; for a buffer of 1000 bytes it checks bytes 1000
        // to 1063.
        for (size_t i = size_; i < bytes.size(); ++i) {
            if (bytes[i] != kGuard) return false;
        }
        return true;
    }

    J_StreamHandle stream() const { return stream_; }
    J_EventHandle condition() const { return condition_; }
    J_BufferHandle handle(int buffer) const { return handles_[buffer]; }
    const uint8_t* data(int buffer) const { return memory_[buffer].data(); }
    platform::ManualResetEvent& event() { return event_; }

    // A bound that only a fault reaches: delivery itself takes microseconds.
    static constexpr uint32_t kPatience = 10000;

private:
    // Used by the destructor to send AcquisitionStop, so the camera must outlive the grab.
    const Camera& camera_;
    uint32_t size_;
    J_StreamHandle stream_ = nullptr;
    J_EventHandle condition_ = nullptr;
    platform::ManualResetEvent event_;
    // The stream writes into this memory until the buffers are revoked. The destructor body does
    // that before any member is destroyed.
    std::vector<std::vector<uint8_t>> memory_;
    std::vector<J_BufferHandle> handles_;
};

// Polls a condition that the simulation reaches by itself (frames lost on its clock); the bound
// only stops a test that would otherwise hang.
inline bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 10000; ++i) {
        if (condition()) return true;
        platform::SleepMilliseconds(1);
    }
    // One last look, so that a condition met during the final sleep still counts.
    return condition();
}

}  // namespace tvn::sim::test
