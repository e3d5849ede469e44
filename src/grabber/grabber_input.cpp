// ITavrinInputSupport and ITavrinGrabberInput of the grabber object: the card's input support
// and its own I/O module. The module's condition, line and callback operations are not offered
// by the card yet; until they are, those methods answer E_NOTIMPL once a card is loaded.

#include "grabber/error_convention.h"
#include "grabber/tavrin_jai.h"

using tvn::grabber::CallWithErrorConvention;

HRESULT CTavrinJAI::GetInputSupport(CInputSupport** support) {
    // Not reference-counted: valid while the object keeps its card.
    *support = card_.get();
    return S_OK;
}

HRESULT CTavrinJAI::StopMonitoring() {
    if (!card_) return E_FAIL;
    return CallWithErrorConvention([&] { card_->StopMonitoring(); });
}

HRESULT CTavrinJAI::IsModulePresent(LONG* /*present*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetModuleCount(LONG* /*count*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetModuleName(BSTR* /*name*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetModuleID(LONG* /*id*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::InitModule(LONG /*value*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::SetInputCondition(LONG /*condition*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::SetInputLine(LONG /*line_mask*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::SetInputDelay(LONG /*milliseconds*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetInputDelay(LONG* /*milliseconds*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::SetIOCallback(IOCallback /*callback*/, uint32_t /*first_context*/,
                                  uint32_t /*second_context*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::StartMonitoring() {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetStartInputCondition(LONG* /*condition*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::SetStartInputCondition(LONG /*condition*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetStopInputCondition(LONG* /*condition*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::SetStopInputCondition(LONG /*condition*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetStartInputLine(LONG* /*line*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::SetStartInputLine(LONG /*line*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetStopInputLine(LONG* /*line*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::SetStopInputLine(LONG /*line*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetInputLineCount(LONG* /*count*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetInputLineInfo(LONG /*index*/, BSTR* /*name*/, LONG* /*line_mask*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}

HRESULT CTavrinJAI::GetInputLineState(LONG /*line*/, LONG* /*state*/) {
    return card_ ? E_NOTIMPL : E_FAIL;
}
