#include "grabber/adjustment_support_interface.h"

// The card's adjustment list holds no entries yet: every key is unknown to it, so getters give
// 0 and setters change nothing.

HRESULT CAdjustmentSupportInterface::GetAdjustmentCount(LONG* count) {
    if (!support_) return E_FAIL;
    *count = 0;
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::GetAdjustmentInfo(
    LONG /*position*/, LONG* /*key*/, BSTR* /*name*/, LONG* /*minimum*/, LONG* /*maximum*/,
    double* /*minimum_double*/, double* /*maximum_double*/, LONG* /*integer_flag*/,
    LONG* /*attribute1*/, LONG* /*attribute2*/, LONG* /*attribute3*/, LONG* /*command_flag*/) {
    return support_ ? S_OK : E_FAIL;
}

HRESULT CAdjustmentSupportInterface::GetAdjustmentInt(LONG /*key*/, LONG* value) {
    if (!support_) return E_FAIL;
    *value = 0;
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::SetAdjustmentInt(LONG /*key*/, LONG /*value*/) {
    return support_ ? S_OK : E_FAIL;
}

HRESULT CAdjustmentSupportInterface::GetAdjustmentDouble(LONG /*key*/, double* value) {
    if (!support_) return E_FAIL;
    *value = 0.0;
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::SetAdjustmentDouble(LONG /*key*/, double /*value*/) {
    return support_ ? S_OK : E_FAIL;
}

HRESULT CAdjustmentSupportInterface::GetAdjustmentAux(LONG /*key*/, LONG* value) {
    if (!support_) return E_FAIL;
    *value = 0;
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::SetAdjustmentAux(LONG /*key*/, LONG /*value*/) {
    return support_ ? S_OK : E_FAIL;
}

HRESULT CAdjustmentSupportInterface::ExecuteAdjustment(LONG /*key*/) {
    return support_ ? S_OK : E_FAIL;
}
