#pragma once

// COM for the rest of the system: on Windows the SDK's own declarations, elsewhere the
// replacement in com/replacement/, which declares the same names with the same layouts and is
// implemented by the shared library tvncom.

#include "com/com_base.h"

#if defined(_WIN32)
#include <ocidl.h>
#include <olectl.h>
#else
#include "com/replacement/dispatch.h"
#include "com/replacement/error_info.h"
#include "com/replacement/property_pages.h"
#endif
