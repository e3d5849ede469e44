#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/shared_memory.h"

namespace tvn::inuse_test {

// The shared object as every build of the module lays it out.
inline constexpr const char* kTableName = "ZENDRILUX_JAI_GIGE_FILEMAPPING_OBJCT";
inline constexpr std::size_t kTableSize = 512;
inline constexpr std::size_t kTextBytes = 361;

// The shared text up to its zero within the 361 shared bytes ("<no zero>" without one), or
// "<no table>" when nobody holds the object.
inline std::string SharedText() {
    const auto object = platform::SharedMemory::OpenExisting(kTableName);
    if (!object) return "<no table>";
    const auto view = object->Map(kTableSize);
    if (!view) return "<no view>";
    const char* begin = reinterpret_cast<const char*>(view->data());
    const char* end = std::find(begin, begin + kTextBytes, '\0');
    return end == begin + kTextBytes ? "<no zero>" : std::string(begin, end);
}

}  // namespace tvn::inuse_test
