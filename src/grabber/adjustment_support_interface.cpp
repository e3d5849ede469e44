/*
 * Exposes a card's adjustments through COM-style methods that pass each call on to support_ and
 * turn the outcome into a result code. Null output pointers are refused first with E_POINTER, then
 * a missing support_ with E_FAIL, and in both cases the outputs stay untouched. S_OK means only
 * that the call was passed on, not that the card knew the key or accepted the value.
 */
#include "grabber/adjustment_support_interface.h"

#include <cstdint>

#include "grabber/error_convention.h"

using tvn::grabber::AnyNull;

// Each method forwards to the card's adjustment list. LONG is 32 bits on every target, but not
// int32_t on all of them: values pass through locals.

HRESULT CAdjustmentSupportInterface::GetAdjustmentCount(LONG* count) {
    if (AnyNull(count)) return E_POINTER;
    if (!support_) return E_FAIL;
    // Starts at zero, so a count that the card does not fill in reads as no adjustments.
    int32_t found = 0;
    support_->GetAdjustmentCount(&found);
    *count = found;
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::GetAdjustmentInfo(LONG position, LONG* key, BSTR* name,
                                                       LONG* minimum, LONG* maximum,
                                                       double* minimum_double,
                                                       double* maximum_double, LONG* integer_flag,
                                                       LONG* attribute1, LONG* attribute2,
                                                       LONG* attribute3, LONG* command_flag) {
    // All eleven outputs are required; a caller interested in just one still has to supply the
    // rest.
    if (AnyNull(key, name, minimum, maximum, minimum_double, maximum_double, integer_flag,
                attribute1, attribute2, attribute3, command_flag)) {
        return E_POINTER;
    }
    if (!support_) return E_FAIL;
    // Outputs the card leaves alone keep the caller's values.
    int32_t found_key = *key;
    // These are read before the call, so the caller should initialise the integer outputs even
    // though they are results.
    int32_t found_minimum = *minimum;
    int32_t found_maximum = *maximum;
    int32_t found_integer = *integer_flag;
    int32_t found_attribute1 = *attribute1;
    int32_t found_attribute2 = *attribute2;
    int32_t found_attribute3 = *attribute3;
    int32_t found_command = *command_flag;
    // The name and the two doubles need no locals, as their types match: the card gets the
    // caller's own pointers and writes there directly.
    support_->GetAdjustmentInfo(position, &found_key, name, &found_minimum, &found_maximum,
                                minimum_double, maximum_double, &found_integer, &found_attribute1,
                                &found_attribute2, &found_attribute3, &found_command);
    *key = found_key;
    *minimum = found_minimum;
    *maximum = found_maximum;
    *integer_flag = found_integer;
    *attribute1 = found_attribute1;
    *attribute2 = found_attribute2;
    *attribute3 = found_attribute3;
    *command_flag = found_command;
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::GetAdjustmentInt(LONG key, LONG* value) {
    if (AnyNull(value)) return E_POINTER;
    if (!support_) return E_FAIL;
    // Unlike in GetAdjustmentInfo, the caller's old value is not kept: if the card writes nothing,
    // the result is 0.
    int32_t found = 0;
    support_->GetAdjustmentInt(key, &found);
    *value = found;
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::SetAdjustmentInt(LONG key, LONG value) {
    if (!support_) return E_FAIL;
    // The value goes on as given; no range is checked here against the limits that
    // GetAdjustmentInfo reports.
    support_->SetAdjustmentInt(key, value);
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::GetAdjustmentDouble(LONG key, double* value) {
    if (AnyNull(value)) return E_POINTER;
    if (!support_) return E_FAIL;
    // The card writes straight into the caller's variable, so if it writes nothing the old value
    // stays, where the integer getters would give 0.
    support_->GetAdjustmentDouble(key, value);
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::SetAdjustmentDouble(LONG key, double value) {
    if (!support_) return E_FAIL;
    support_->SetAdjustmentDouble(key, value);
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::GetAdjustmentAux(LONG key, LONG* value) {
    if (AnyNull(value)) return E_POINTER;
    if (!support_) return E_FAIL;
    // Zero is again the result when the card leaves the value alone.
    int32_t found = 0;
    support_->GetAdjustmentAux(key, &found);
    *value = found;
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::SetAdjustmentAux(LONG key, LONG value) {
    if (!support_) return E_FAIL;
    support_->SetAdjustmentAux(key, value);
    return S_OK;
}

HRESULT CAdjustmentSupportInterface::ExecuteAdjustment(LONG key) {
    if (!support_) return E_FAIL;
    // Nothing comes back from the action itself, so the caller sees S_OK whatever the card did.
    support_->ExecuteAdjustment(key);
    return S_OK;
}
