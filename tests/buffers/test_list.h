#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "buffers/triple_list.h"
#include "platform/memory_status.h"
#include "timesource/time_stamp.h"

// A frame buffer list without a camera: buffers of a fixed image size, an allocation that can
// be made to fail, and queueing that hands each queued buffer to `on_queue` (the data stream).
class TestList : public CTripleList {
public:
    int64_t image_bytes = 1000;
    // The physical memory the allocation is checked against; the machine's when unset.
    std::optional<uint64_t> physical_memory;
    int fail_allocation = -1;  // the allocation (counted from 0) that fails; -1: none
    std::vector<std::size_t> allocated_sizes;
    std::function<void(CJAIImage&)> on_queue;
    int time_source_loads = 0;

    void AllocateBuffers(int32_t count) override {
        AllocateFreeBuffers(
            count, [this] { return image_bytes; },
            [this](std::size_t bytes) -> std::unique_ptr<uint8_t[]> {
                if (static_cast<int>(allocated_sizes.size()) == fail_allocation) return nullptr;
                allocated_sizes.push_back(bytes);
                auto data = AllocateImageData(bytes);
                std::fill_n(data.get(), bytes, uint8_t{0xAA});  // shows what is zero-filled
                return data;
            },
            physical_memory.value_or(tvn::platform::PhysicalMemoryBytes()));
    }
    void ReallocateBuffers() override {
        const int32_t count = GetBufferCount();
        FreeBuffers();
        AllocateBuffers(count);
    }
    bool QueueNextBuffer() override {
        bool waited = false;
        CJAIImage* record = TakeFreeBuffer(waited);
        if (record == nullptr) return false;
        if (on_queue) on_queue(*record);
        return waited;
    }
    void LoadTimeSource() override { ++time_source_loads; }
};

// A time-source plug-in that records its calls and can set a fixed time or throw.
class FakeTimeSource : public CTimeStamp {
public:
    struct Calls {
        int processed = 0;
        int cleared = 0;
        int uninitialized = 0;
        bool destroyed = false;
    };

    explicit FakeTimeSource(Calls& calls) : calls_(calls) {}
    ~FakeTimeSource() override { calls_.destroyed = true; }

    bool throws = false;
    bool sets_time = false;
    ImageHeader time{};

    bool ProcessImageData(ImageHeader* header) override {
        ++calls_.processed;
        if (throws) throw 42;
        if (sets_time) {
            header->seconds = time.seconds;
            header->milliseconds = time.milliseconds;
            header->microseconds = time.microseconds;
        }
        return true;
    }
    void ClearEvents() override { ++calls_.cleared; }
    void Uninitialize() override { ++calls_.uninitialized; }

private:
    Calls& calls_;
};
