#pragma once

namespace tvn::platform::posix {

// A process-wide object created on first use and never destroyed: the static destructors of
// any library may still use it while the process ends. Each use names a type of its own.
template <typename T>
T& Immortal() {
    static T* const object = new T;
    return *object;
}

}  // namespace tvn::platform::posix
