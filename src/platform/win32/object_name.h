#pragma once

#include <string>

namespace tvn::platform::win32 {

// The kernel object name for a name of the platform interface: prefixed with
// TVN_OBJECT_NAMESPACE when that is set (so that tests running side by side keep their objects
// apart), else the name as it stands, which is what other processes of the product open.
std::string NamespacedObjectName(const std::string& name);

}  // namespace tvn::platform::win32
