#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "grabber_module.h"
#include "host/callbacks.h"
#include "host/io_functions.h"
#include "platform/event.h"

namespace tvnhost {

// The InputCondition codes a host arms on an input line.
enum class LineCondition : int32_t { kLow = 0, kHigh = 1, kRising = 2, kFalling = 3 };
// "low", "high", "rising" or "falling"; nullopt for any other text.
std::optional<LineCondition> ParseLineCondition(const std::string& text);
const char* LineConditionName(LineCondition condition);

// A recording host's start or stop trigger on a camera input line, through the module's
// exported I/O functions: one condition armed at a time, its callback setting an event. The
// callback of an earlier arming (a stopped wait calls back) is told apart by its context.
class InputTrigger {
public:
    // Throws HostError (kModule) when the module lacks the I/O functions, (kFailure) when the
    // grabber's card offers no I/O module.
    explicit InputTrigger(const GrabberModule& module);
    ~InputTrigger();
    InputTrigger(const InputTrigger&) = delete;
    InputTrigger& operator=(const InputTrigger&) = delete;

    // Watches for condition on input line `line` (0 or 1), polling every delay_ms.
    void Arm(LineCondition condition, int line, int32_t delay_ms);
    // Ends the watch; a callback that comes later is ignored.
    void Disarm();
    // Waits at most timeout_ms for the armed condition; true when it was met.
    bool Wait(uint32_t timeout_ms);
    bool Fired();
    // The module's name of input line `line` ("Input 0", ...), and its mask.
    std::string LineName(int line) const;
    uint32_t LineMask(int line) const { return LineInfo(line).second; }
    // Stores the host's start or stop condition and line in the module, as a recording host
    // keeps them there.
    void StoreStart(LineCondition condition, int line);
    void StoreStop(LineCondition condition, int line);

private:
    static void TVN_CDECL Callback(uint32_t first_context, uint32_t second_context);
    // The module's name and mask of input line `line`.
    std::pair<std::string, uint32_t> LineInfo(int line) const;

    IOModuleFunctions functions_;
    tvn::platform::ManualResetEvent fired_;
    std::atomic<uint32_t> arming_{0};
};

}  // namespace tvnhost
