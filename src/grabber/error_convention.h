#pragma once

#include <new>

#include "com/com.h"
#include "grabber/tavrin_jai_co_class.h"

namespace tvn::grabber {

// Inside a catch handler: the result a host method gives for an exception that is not a
// message text. None may leave a host method: the host cannot catch it, and a module that
// links its C++ runtime statically would end the host's process with it.
inline HRESULT UnexpectedExceptionResult() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Runs a card operation for a host method that follows the error convention: a thrown message
// text becomes the thread's error information and the method's DISP_E_EXCEPTION; any other
// exception ends here too (UnexpectedExceptionResult). S_OK when the operation returns
// normally.
template <typename Operation>
HRESULT CallWithErrorConvention(Operation&& operation) noexcept {
    try {
        try {
            operation();
        } catch (const char* text) {
            return CTavrinJAICoClass::Error(text);
        }
    } catch (...) {
        // Also what making the error information threw.
        return UnexpectedExceptionResult();
    }
    return S_OK;
}

// True when any of a host method's out-pointers is null: the method then returns E_POINTER and
// writes nothing, before and after Load.
template <typename... Pointers>
constexpr bool AnyNull(const Pointers*... pointers) noexcept {
    return ((pointers == nullptr) || ...);
}

}  // namespace tvn::grabber
