#pragma once

#include "com/com.h"
#include "grabber/tavrin_jai_co_class.h"

namespace tvn::grabber {

// Runs a card operation for a host method that follows the error convention: a thrown message
// text becomes the thread's error information and the method's DISP_E_EXCEPTION; any other
// exception passes through unchanged. S_OK when the operation returns normally.
template <typename Operation>
HRESULT CallWithErrorConvention(Operation&& operation) {
    try {
        operation();
    } catch (const char* text) {
        return CTavrinJAICoClass::Error(text);
    }
    return S_OK;
}

}  // namespace tvn::grabber
