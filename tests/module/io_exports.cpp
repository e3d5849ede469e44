/*
 * Fills a table of function pointers by asking a loaded grabber module for each name. Each
 * member's own name, turned into a string, is the name looked up, and the lookups run in turn
 * until one fails.
 */
#include "io_exports.h"

#include <cstring>

namespace tvn::module_test {

namespace {

template <typename Function>
bool FindOne(const host_support::GrabberModule& module, const char* name, Function& function) {
    void* const symbol = module.FindExport(name);
    // The bits are copied because C++ does not promise a cast from void* to a function pointer; a
    // null result is copied too, so a missing function ends up null.
    std::memcpy(&function, &symbol, sizeof function);
    return symbol != nullptr;
}

}  // namespace

bool IOExports::Find(const host_support::GrabberModule& module) {
#define TVN_FIND(name) FindOne(module, #name, name)
    return TVN_FIND(GetInputDelay) && TVN_FIND(GetInputLineCount) && TVN_FIND(GetInputLineInfo) &&
           TVN_FIND(GetModuleCount) && TVN_FIND(GetModuleID) && TVN_FIND(GetModuleName) &&
           TVN_FIND(GetOutputLineCount) && TVN_FIND(GetOutputLineInfo) &&
           TVN_FIND(GetStartInputCondition) && TVN_FIND(GetStartInputLine) &&
           TVN_FIND(GetStopInputCondition) && TVN_FIND(GetStopInputLine) && TVN_FIND(InitModule) &&
           TVN_FIND(IsModulePresent) && TVN_FIND(SetIOCallback) && TVN_FIND(SetInputCondition) &&
           TVN_FIND(SetInputDelay) && TVN_FIND(SetInputLine) && TVN_FIND(SetOutputLine) &&
           TVN_FIND(SetStartInputCondition) && TVN_FIND(SetStartInputLine) &&
           TVN_FIND(SetStopInputCondition) && TVN_FIND(SetStopInputLine) &&
           TVN_FIND(StartMonitoring) && TVN_FIND(StopMonitoring);
#undef TVN_FIND
}

}  // namespace tvn::module_test
