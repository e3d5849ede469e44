#include "platform/win32/object_name.h"

#include "platform/current_process.h"

namespace tvn::platform::win32 {

std::string NamespacedObjectName(const std::string& name) {
    const auto prefix = GetEnvironment("TVN_OBJECT_NAMESPACE");
    return prefix ? *prefix + name : name;
}

}  // namespace tvn::platform::win32
