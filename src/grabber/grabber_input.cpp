// ITavrinInputSupport and ITavrinGrabberInput of the grabber object: the card's input support,
// and the card's own I/O module with the operations the exported I/O functions offer for the
// current module. Each method answers S_OK once a card is loaded, whatever the operation's own
// result, and E_FAIL before.

#include <cstdint>

#include "com/scoped_bstr.h"
#include "grabber/error_convention.h"
#include "grabber/tavrin_jai.h"
#include "platform/text.h"

using tvn::grabber::AnyNull;

using tvn::grabber::CallWithErrorConvention;

namespace {

// Room for the module's and the lines' names.
constexpr size_t kNameBufferSize = 256;

// Replaces the host's string with a wide copy of the card's narrow text.
void ReplaceName(const char* text, BSTR* name) {
    // The text is converted in full before the host's string is replaced, so it may lie in a
    // caller's local buffer. It must end in a zero.
    tvn::com::ReplaceBstr(name, tvn::platform::AnsiToUtf16(text));
}

// Runs one operation on the card's I/O module under the error convention.
template <typename Operation>
HRESULT OnModule(CJAICard* card, Operation&& operation) {
    // Tested before the dereference below. The operation does not run without a card, so the
    // host's outputs keep their values.
    if (card == nullptr) return E_FAIL;
    // The operation sees the card only as its CIOModule base. A message text it throws becomes
    // DISP_E_EXCEPTION with error information, std::bad_alloc becomes E_OUTOFMEMORY and anything
    // else E_UNEXPECTED. A status that a module method returns is not looked at, unless the
    // operation stores it in an output.
    return CallWithErrorConvention([&] { operation(static_cast<CIOModule&>(*card)); });
}

}  // namespace

HRESULT CTavrinJAI::GetInputSupport(CInputSupport** support) {
    if (AnyNull(support)) return E_POINTER;
    // Not reference-counted: valid while the object keeps its card.
    *support = card_.get();
    return S_OK;
}

HRESULT CTavrinJAI::IsModulePresent(LONG* present) {
    if (AnyNull(present)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) { *present = module.IsModulePresent(); });
}

HRESULT CTavrinJAI::GetModuleCount(LONG* count) {
    if (AnyNull(count)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) { *count = module.GetModuleCount(); });
}

HRESULT CTavrinJAI::GetModuleName(BSTR* name) {
    if (AnyNull(name)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) {
        char text[kNameBufferSize] = {};
        module.GetModuleName(text);
        ReplaceName(text, name);
    });
}

HRESULT CTavrinJAI::GetModuleID(LONG* id) {
    if (AnyNull(id)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) {
        int32_t value = 0;
        module.GetModuleID(&value);
        *id = value;
    });
}

HRESULT CTavrinJAI::InitModule(LONG value) {
    return OnModule(card_.get(), [&](CIOModule& module) { module.InitModule(value); });
}

HRESULT CTavrinJAI::SetInputCondition(LONG condition) {
    return OnModule(card_.get(), [&](CIOModule& module) { module.SetInputCondition(condition); });
}

HRESULT CTavrinJAI::SetInputLine(LONG line_mask) {
    return OnModule(card_.get(), [&](CIOModule& module) {
        // The mask's bits pass unchanged: the host's -1 arrives as 0xFFFFFFFF, with all 32 bits
        // set.
        module.SetInputLine(static_cast<uint32_t>(line_mask));
    });
}

HRESULT CTavrinJAI::SetInputDelay(LONG milliseconds) {
    return OnModule(card_.get(), [&](CIOModule& module) { module.SetInputDelay(milliseconds); });
}

HRESULT CTavrinJAI::GetInputDelay(LONG* milliseconds) {
    if (AnyNull(milliseconds)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) {
        int32_t value = 0;
        module.GetInputDelay(&value);
        *milliseconds = value;
    });
}

HRESULT CTavrinJAI::SetIOCallback(IOCallback callback, uint32_t first_context,
                                  uint32_t second_context) {
    // The lambda captures by reference, which holds because OnModule runs it before this method
    // returns.
    return OnModule(card_.get(), [&](CIOModule& module) {
        module.SetIOCallback(callback, first_context, second_context);
    });
}

HRESULT CTavrinJAI::StartMonitoring() {
    return OnModule(card_.get(), [&](CIOModule& module) { module.StartMonitoring(); });
}

HRESULT CTavrinJAI::StopMonitoring() {
    return OnModule(card_.get(), [&](CIOModule& module) { module.StopMonitoring(); });
}

HRESULT CTavrinJAI::GetStartInputCondition(LONG* condition) {
    if (AnyNull(condition)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) {
        int32_t value = 0;
        module.GetStartInputCondition(&value);
        *condition = value;
    });
}

HRESULT CTavrinJAI::SetStartInputCondition(LONG condition) {
    return OnModule(card_.get(),
                    [&](CIOModule& module) { module.SetStartInputCondition(condition); });
}

HRESULT CTavrinJAI::GetStopInputCondition(LONG* condition) {
    if (AnyNull(condition)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) {
        int32_t value = 0;
        module.GetStopInputCondition(&value);
        *condition = value;
    });
}

HRESULT CTavrinJAI::SetStopInputCondition(LONG condition) {
    return OnModule(card_.get(),
                    [&](CIOModule& module) { module.SetStopInputCondition(condition); });
}

HRESULT CTavrinJAI::GetStartInputLine(LONG* line) {
    if (AnyNull(line)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) {
        uint32_t value = 0;
        module.GetStartInputLine(&value);
        *line = static_cast<LONG>(value);
    });
}

HRESULT CTavrinJAI::SetStartInputLine(LONG line) {
    return OnModule(card_.get(), [&](CIOModule& module) {
        module.SetStartInputLine(static_cast<uint32_t>(line));
    });
}

HRESULT CTavrinJAI::GetStopInputLine(LONG* line) {
    if (AnyNull(line)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) {
        uint32_t value = 0;
        module.GetStopInputLine(&value);
        *line = static_cast<LONG>(value);
    });
}

HRESULT CTavrinJAI::SetStopInputLine(LONG line) {
    // Converts in the opposite direction to GetStopInputLine, so a value read there can be written
    // back here unchanged.
    return OnModule(card_.get(), [&](CIOModule& module) {
        module.SetStopInputLine(static_cast<uint32_t>(line));
    });
}

HRESULT CTavrinJAI::GetInputLineCount(LONG* count) {
    if (AnyNull(count)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) { *count = module.GetInputLineCount(); });
}

HRESULT CTavrinJAI::GetInputLineInfo(LONG index, BSTR* name, LONG* line_mask) {
    if (AnyNull(name, line_mask)) return E_POINTER;
    return OnModule(card_.get(), [&](CIOModule& module) {
        char text[kNameBufferSize] = {};
        uint32_t mask = 0;
        module.GetInputLineInfo(index, text, &mask);
        ReplaceName(text, name);
        *line_mask = static_cast<LONG>(mask);
    });
}

HRESULT CTavrinJAI::GetInputLineState(LONG line, LONG* state) {
    if (AnyNull(state)) return E_POINTER;
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] {
        int32_t value = 0;
        card_->GetInputLineState(line, &value);
        *state = value;
    });
}
