#pragma once

namespace tvn::platform {

// Runs code of another module (a plug-in) so that a failure inside it cannot take the caller
// down: true when function(context) returned, false when it ended by an exception. That is a
// C++ exception of this runtime and, on Windows, any structured exception: an access fault, or
// a C++ exception thrown by a module built with another compiler (those are structured
// exceptions too). Frames of the failed call are unwound; the caller goes on from the call.
bool CallGuarded(void (*function)(void* context), void* context) noexcept;

// The same for any callable, without allocating.
template <typename Call>
bool CallGuarded(Call& call) noexcept {
    return CallGuarded([](void* context) { (*static_cast<Call*>(context))(); }, &call);
}

}  // namespace tvn::platform
