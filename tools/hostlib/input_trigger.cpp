/*
 * Watches an input line through the module's I/O functions and turns their callback into an event
 * that Wait and Fired read. The static callback reaches its object through g_trigger. Arm gives
 * each watch a number that travels through the module as callback context, and only a call
 * carrying the current number sets the event.
 */
#include "input_trigger.h"

#include <map>

#include "host_error.h"

namespace tvnhost {

namespace {

// The trigger whose callback the module calls: one per process, as the module has one current
// I/O module.
std::atomic<InputTrigger*> g_trigger{nullptr};
// Only 32 bits reach the callback: a mark that it is ours, and the arming it belongs to.
constexpr uint32_t kContextMark = 0x7476'6E68;

}  // namespace

std::optional<LineCondition> ParseLineCondition(const std::string& text) {
    static const std::map<std::string, LineCondition> kNames = {
        {"low", LineCondition::kLow},
        {"high", LineCondition::kHigh},
        {"rising", LineCondition::kRising},
        {"falling", LineCondition::kFalling}};
    const auto found = kNames.find(text);
    if (found == kNames.end()) return std::nullopt;
    return found->second;
}

const char* LineConditionName(LineCondition condition) {
    switch (condition) {
        case LineCondition::kLow:
            return "low";
        case LineCondition::kHigh:
            return "high";
        case LineCondition::kRising:
            return "rising";
        // Leaves the switch for the return below, which also gives every path a value.
        case LineCondition::kFalling:
            break;
    }
    return "falling";
}

InputTrigger::InputTrigger(const GrabberModule& module) {
    const char* missing =
        functions_.FindAll([&module](const char* name) { return module.FindExport(name); });
    if (missing != nullptr) {
        throw HostError(ExitCode::kModule,
                        std::string("the module does not export the I/O function ") + missing +
                            " (input triggers need the module loaded by path)");
    }
    if (functions_.IsModulePresent() == 0) {
        throw HostError(ExitCode::kFailure, "the grabber offers no I/O module");
    }
    // Published last: a constructor that throws runs no destructor, so an earlier store would
    // leave a dangling pointer behind.
    g_trigger.store(this);
}

InputTrigger::~InputTrigger() {
    // Monitoring is stopped while the pointer is still set; a callback that comes after the store
    // below finds null and returns.
    Disarm();
    g_trigger.store(nullptr);
}

void TVN_CDECL InputTrigger::Callback(uint32_t first_context, uint32_t second_context) {
    InputTrigger* const trigger = g_trigger.load();
    if (trigger == nullptr || first_context != kContextMark) return;
    if (second_context == trigger->arming_.load()) trigger->fired_.Set();
}

std::pair<std::string, uint32_t> InputTrigger::LineInfo(int line) const {
    char name[64] = {};
    uint32_t mask = 0;
    functions_.GetInputLineInfo(line, name, &mask);
    // Ends the text within the buffer even if all 64 bytes were filled, since the conversion to a
    // string reads up to a zero.
    name[sizeof name - 1] = '\0';
    return {name, mask};
}

std::string InputTrigger::LineName(int line) const {
    return LineInfo(line).first;
}

void InputTrigger::Arm(LineCondition condition, int line, int32_t delay_ms) {
    Disarm();
    // Disarm has already raised the counter once. From 4 it goes to 5 there and to 6 here, so a
    // late call carrying 4 matches nothing.
    const uint32_t arming = arming_.load() + 1;
    arming_.store(arming);
    // Cleared before monitoring starts; a later reset could erase the firing of this very watch.
    fired_.Reset();
    functions_.SetIOCallback(&InputTrigger::Callback, kContextMark, arming);
    functions_.SetInputCondition(static_cast<int32_t>(condition));
    // The module selects a line by the mask it reports for it, not by the line's number.
    functions_.SetInputLine(LineInfo(line).second);
    functions_.SetInputDelay(delay_ms);
    // Comes last, so that the callback, condition, line and delay are all in place when watching
    // begins.
    if (functions_.StartMonitoring() == 0) {
        throw HostError(ExitCode::kFailure, "the grabber could not start watching the input line");
    }
}

void InputTrigger::Disarm() {
    // A stopped wait still calls back: that call belongs to no arming any more.
    arming_.store(arming_.load() + 1);
    functions_.StopMonitoring();
}

bool InputTrigger::Wait(uint32_t timeout_ms) {
    return fired_.Wait(timeout_ms);
}

bool InputTrigger::Fired() {
    // A zero timeout turns the wait into a poll.
    return fired_.Wait(0);
}

// Only hands the condition and the line's mask to the module: the arming counter, the event and
// any running watch are left alone. StoreStop does the same for the stop condition.
void InputTrigger::StoreStart(LineCondition condition, int line) {
    functions_.SetStartInputCondition(static_cast<int32_t>(condition));
    functions_.SetStartInputLine(LineInfo(line).second);
}

void InputTrigger::StoreStop(LineCondition condition, int line) {
    functions_.SetStopInputCondition(static_cast<int32_t>(condition));
    functions_.SetStopInputLine(LineInfo(line).second);
}

}  // namespace tvnhost
