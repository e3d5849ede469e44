#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/jai_factory.h"

namespace tvn::sim {

class CameraState;

// Every J_* function, for call counts and injected failures.
enum class Function {
    kFactoryOpen,
    kFactoryClose,
    kFactoryEnableForceIp,
    kFactoryUpdateCameraList,
    kFactoryGetNumOfCameras,
    kFactoryGetCameraIDByIndex,
    kFactoryGetCameraInfo,
    kCameraOpen,
    kCameraClose,
    kCameraGetNodeByName,
    kCameraGetNumOfSubFeatures,
    kCameraGetSubFeatureByIndex,
    kCameraCreateDataStream,
    kNodeGetType,
    kNodeGetAccessMode,
    kNodeGetVisibility,
    kNodeGetName,
    kNodeGetDisplayName,
    kNodeGetValueInt64,
    kNodeSetValueInt64,
    kNodeGetValueDouble,
    kNodeSetValueDouble,
    kNodeGetValueString,
    kNodeSetValueString,
    kNodeGetMinInt64,
    kNodeGetMaxInt64,
    kNodeGetMinDouble,
    kNodeGetMaxDouble,
    kNodeGetNumOfEnumEntries,
    kNodeGetEnumEntryByIndex,
    kNodeGetEnumEntryValue,
    kNodeExecuteCommand,
    kStreamAnnounceBuffer,
    kStreamQueueBuffer,
    kStreamFlushQueue,
    kStreamRevokeBuffer,
    kStreamRegisterEvent,
    kStreamUnRegisterEvent,
    kStreamStartAcquisition,
    kStreamStopAcquisition,
    kStreamGetBufferInfo,
    kStreamGetStreamInfo,
    kStreamClose,
    kEventGetData,
    kEventClose,
    kCount
};

std::optional<Function> FunctionByName(std::string_view name);

// Counts the calls of every J_* function and hands out the failures the control interface
// asked for.
class CallGate {
public:
    void Count(Function function) {
        counts_[static_cast<size_t>(function)].value.fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t Calls(Function function) const {
        return counts_[static_cast<size_t>(function)].value.load(std::memory_order_relaxed);
    }
    void ResetCounts();

    // The injected status for this call, J_OK when no rule applies. A rule for a camera applies
    // to calls about that physical camera (`camera`) or naming that camera ID (`camera_id`); a
    // rule for a node to calls about the node of that name.
    J_Status Inject(Function function, const CameraState* camera, std::string_view camera_id,
                    std::string_view node);

    // count: calls that fail, or a negative number for every call.
    void AddRule(Function function, J_Status status, int32_t count,
                 std::optional<std::string> camera, std::optional<std::string> node);
    void ClearRules();

private:
    struct Rule {
        Function function = Function::kCount;
        J_Status status = J_OK;
        int32_t remaining = 0;  // negative: unlimited
        std::optional<std::string> camera;
        std::optional<std::string> node;
    };

    // One cache line per function: the threads of a stream call different functions at once,
    // and counting must not make them wait for each other's line.
    struct alignas(64) PaddedCount {
        std::atomic<uint64_t> value{0};
    };
    std::array<PaddedCount, static_cast<size_t>(Function::kCount)> counts_{};
    std::atomic<bool> any_rules_{false};
    std::mutex mutex_;
    std::vector<Rule> rules_;
};

}  // namespace tvn::sim
