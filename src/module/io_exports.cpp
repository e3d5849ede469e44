// The I/O module functions: each forwards to the current I/O module (the most recently
// constructed camera card's) and answers 0 when there is none. They use the C calling
// convention, exported by their plain names (ordinals 5 to 29 on Windows).

#include <cstdint>

#include "host/callbacks.h"
#include "io/io_module.h"

namespace {

// The current module's answer, or 0 without a current module.
template <typename Operation>
int32_t OnCurrentModule(Operation&& operation) {
    // Loaded once, so that the null check and the call use the same module even if the current one
    // changes in between.
    CIOModule* const module = CIOModule::Current();
    // Without a module the operation does not run, so output parameters keep whatever the caller
    // had in them.
    return module != nullptr ? operation(*module) : 0;
}

}  // namespace

extern "C" {

int32_t TVN_CDECL GetInputDelay(int32_t* milliseconds) {
    return OnCurrentModule([&](CIOModule& m) { return m.GetInputDelay(milliseconds); });
}

int32_t TVN_CDECL GetInputLineCount() {
    return OnCurrentModule([](CIOModule& m) { return m.GetInputLineCount(); });
}

// The module writes the name without being told the buffer's size, so the host must supply one
// large enough for the longest name.
int32_t TVN_CDECL GetInputLineInfo(int32_t index, char* name, uint32_t* line_mask) {
    return OnCurrentModule(
        [&](CIOModule& m) { return m.GetInputLineInfo(index, name, line_mask); });
}

int32_t TVN_CDECL GetModuleCount() {
    return OnCurrentModule([](CIOModule& m) { return m.GetModuleCount(); });
}

int32_t TVN_CDECL GetModuleID(int32_t* id) {
    return OnCurrentModule([&](CIOModule& m) { return m.GetModuleID(id); });
}

int32_t TVN_CDECL GetModuleName(char* name) {
    return OnCurrentModule([&](CIOModule& m) { return m.GetModuleName(name); });
}

// 0 can mean either no current module or, as with CJAICard, a module without outputs.
int32_t TVN_CDECL GetOutputLineCount() {
    return OnCurrentModule([](CIOModule& m) { return m.GetOutputLineCount(); });
}

int32_t TVN_CDECL GetOutputLineInfo(int32_t first, int32_t second, int32_t third) {
    return OnCurrentModule([&](CIOModule& m) { return m.GetOutputLineInfo(first, second, third); });
}

// The start and stop conditions and lines are values kept for the host; the monitoring does not
// wait on them.
int32_t TVN_CDECL GetStartInputCondition(int32_t* condition) {
    return OnCurrentModule([&](CIOModule& m) { return m.GetStartInputCondition(condition); });
}

int32_t TVN_CDECL GetStartInputLine(uint32_t* line) {
    return OnCurrentModule([&](CIOModule& m) { return m.GetStartInputLine(line); });
}

int32_t TVN_CDECL GetStopInputCondition(int32_t* condition) {
    return OnCurrentModule([&](CIOModule& m) { return m.GetStopInputCondition(condition); });
}

int32_t TVN_CDECL GetStopInputLine(uint32_t* line) {
    return OnCurrentModule([&](CIOModule& m) { return m.GetStopInputLine(line); });
}

int32_t TVN_CDECL InitModule(int32_t value) {
    return OnCurrentModule([&](CIOModule& m) { return m.InitModule(value); });
}

int32_t TVN_CDECL IsModulePresent() {
    return OnCurrentModule([](CIOModule& m) { return m.IsModulePresent(); });
}

// The function and both contexts travel in one call because the module keeps them as one set,
// which the monitoring thread copies together.
int32_t TVN_CDECL SetIOCallback(IOCallback callback, uint32_t first_context,
                                uint32_t second_context) {
    return OnCurrentModule(
        [&](CIOModule& m) { return m.SetIOCallback(callback, first_context, second_context); });
}

int32_t TVN_CDECL SetInputCondition(int32_t condition) {
    return OnCurrentModule([&](CIOModule& m) { return m.SetInputCondition(condition); });
}

// The module keeps the delay between 0 and 1000 milliseconds, so a later GetInputDelay can return
// a different number from the one passed here.
int32_t TVN_CDECL SetInputDelay(int32_t milliseconds) {
    return OnCurrentModule([&](CIOModule& m) { return m.SetInputDelay(milliseconds); });
}

int32_t TVN_CDECL SetInputLine(uint32_t line_mask) {
    return OnCurrentModule([&](CIOModule& m) { return m.SetInputLine(line_mask); });
}

int32_t TVN_CDECL SetOutputLine(uint32_t line) {
    return OnCurrentModule([&](CIOModule& m) { return m.SetOutputLine(line); });
}

int32_t TVN_CDECL SetStartInputCondition(int32_t condition) {
    return OnCurrentModule([&](CIOModule& m) { return m.SetStartInputCondition(condition); });
}

int32_t TVN_CDECL SetStartInputLine(uint32_t line) {
    return OnCurrentModule([&](CIOModule& m) { return m.SetStartInputLine(line); });
}

int32_t TVN_CDECL SetStopInputCondition(int32_t condition) {
    return OnCurrentModule([&](CIOModule& m) { return m.SetStopInputCondition(condition); });
}

int32_t TVN_CDECL SetStopInputLine(uint32_t line) {
    return OnCurrentModule([&](CIOModule& m) { return m.SetStopInputLine(line); });
}

// 0 means no current module or a thread that could not be created. With an undefined condition the
// callback runs at once instead of a monitoring thread being started.
int32_t TVN_CDECL StartMonitoring() {
    return OnCurrentModule([](CIOModule& m) { return m.StartMonitoring(); });
}

// Called from a host thread, this blocks until the monitoring thread has ended; called from the
// I/O callback, it only requests the end.
int32_t TVN_CDECL StopMonitoring() {
    return OnCurrentModule([](CIOModule& m) { return m.StopMonitoring(); });
}

}  // extern "C"
