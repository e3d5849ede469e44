// A plain stream over the simulated camera SDK alone, without the grabber: the first camera
// opened, its image set, buffers announced and queued, the new-buffer event registered and
// acquisition started; taken down again in the reverse order. The benchmarks measure their
// per-frame loops over it.

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/event.h"
#include "sdk/jai_factory.h"
#include "sdk/sim/sim_control.h"

namespace tvn::bench {

// The image the camera is set to before its stream is made.
struct PlainSdkImage {
    int64_t width = 0;         // 0: the sensor's full width
    int64_t height = 0;        // 0: the sensor's full height
    int64_t pixel_format = 0;  // 0: left as the camera has it
};

// The caller keeps a tvn::sim::ScopedWorld alive around it.
class PlainSdkStream {
public:
    // Each buffer holds the image's bytes plus 8, rounded up to 512, as the grabber's do.
    PlainSdkStream(int buffer_count, const PlainSdkImage& image) {
        uint8_t changed = 0;
        if (J_Factory_Open("", &factory_) != J_OK) return;
        J_Factory_UpdateCameraList(factory_, &changed);
        if (J_Camera_Open(factory_, tvn::sim::kDefaultCameraA, &camera_) != J_OK) return;
        width_ = SetSize("Width", image.width);
        height_ = SetSize("Height", image.height);
        J_NodeHandle node = nullptr;
        if (image.pixel_format != 0) {
            J_Camera_GetNodeByName(camera_, "PixelFormat", &node);
            J_Node_SetValueInt64(node, 0, image.pixel_format);
        }
        buffer_bytes_ = static_cast<uint32_t>((width_ * height_ + 8 + 511) / 512 * 512);
        if (J_Camera_CreateDataStream(camera_, 0, &stream_) != J_OK) return;

        const auto count = static_cast<std::size_t>(buffer_count);
        memory_.assign(count, std::vector<uint8_t>(buffer_bytes_));
        buffers_.assign(count, nullptr);
        for (std::size_t i = 0; i < count; ++i) {
            J_DataStream_AnnounceBuffer(stream_, memory_[i].data(), buffer_bytes_, nullptr,
                                        &buffers_[i]);
            J_DataStream_QueueBuffer(stream_, buffers_[i]);
        }
        if (J_DataStream_RegisterEvent(stream_, J_EVENT_NEW_BUFFER, event_.native_handle(),
                                       &condition_) != J_OK)
            return;
        J_DataStream_StartAcquisition(stream_, J_ACQ_START_NEXT_FRAME, 0);
        J_Camera_GetNodeByName(camera_, "AcquisitionStart", &node);
        started_ = J_Node_ExecuteCommand(node) == J_OK;
    }

    ~PlainSdkStream() {
        J_NodeHandle node = nullptr;
        if (started_ && J_Camera_GetNodeByName(camera_, "AcquisitionStop", &node) == J_OK)
            J_Node_ExecuteCommand(node);
        if (stream_) {
            J_DataStream_StopAcquisition(stream_, J_ACQ_STOP_KILL);
            if (condition_) {
                J_DataStream_UnRegisterEvent(stream_, J_EVENT_NEW_BUFFER);
                J_Event_Close(condition_);
            }
            J_DataStream_FlushQueue(stream_, J_QUEUE_INPUT_TO_OUTPUT);
            J_DataStream_FlushQueue(stream_, J_QUEUE_DISCARD_OUTPUT);
            for (J_BufferHandle buffer : buffers_)
                if (buffer) J_DataStream_RevokeBuffer(stream_, buffer, nullptr, nullptr);
            J_DataStream_Close(stream_);
        }
        if (camera_) J_Camera_Close(camera_);
        if (factory_) J_Factory_Close(factory_);
    }

    PlainSdkStream(const PlainSdkStream&) = delete;
    PlainSdkStream& operator=(const PlainSdkStream&) = delete;

    // True when the camera opened and acquisition started.
    bool ok() const { return started_; }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    uint32_t buffer_bytes() const { return buffer_bytes_; }

    // Waits for the new-buffer event and takes the filled buffer; nullptr when none came.
    J_BufferHandle NextFrame() {
        event_.Wait();
        J_BufferHandle buffer = nullptr;
        uint32_t size = sizeof(void*);  // a buffer handle is pointer-sized
        if (J_Event_GetData(condition_, &buffer, &size) != J_OK) return nullptr;
        return buffer;
    }

    // The memory of one of this stream's buffers; nullptr for a handle it did not announce.
    const uint8_t* Data(J_BufferHandle buffer) const {
        const auto found = std::find(buffers_.begin(), buffers_.end(), buffer);
        if (found == buffers_.end()) return nullptr;
        return memory_[static_cast<std::size_t>(found - buffers_.begin())].data();
    }

    // Hands the buffer back to the camera to be filled again.
    bool Requeue(J_BufferHandle buffer) {
        return J_DataStream_QueueBuffer(stream_, buffer) == J_OK;
    }

private:
    // Sets the named size node to value, or to its maximum when value is 0; returns the size set.
    int64_t SetSize(const char* name, int64_t value) {
        J_NodeHandle node = nullptr;
        J_Camera_GetNodeByName(camera_, name, &node);
        if (value == 0) J_Node_GetMaxInt64(node, &value);
        J_Node_SetValueInt64(node, 0, value);
        return value;
    }

    J_FactoryHandle factory_ = nullptr;
    J_CameraHandle camera_ = nullptr;
    J_StreamHandle stream_ = nullptr;
    J_EventHandle condition_ = nullptr;
    tvn::platform::ManualResetEvent event_;
    std::vector<std::vector<uint8_t>> memory_;
    std::vector<J_BufferHandle> buffers_;
    int64_t width_ = 0;
    int64_t height_ = 0;
    uint32_t buffer_bytes_ = 0;
    bool started_ = false;
};

}  // namespace tvn::bench
