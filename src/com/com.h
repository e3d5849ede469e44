#pragma once

// COM for the rest of the system: on Windows the SDK's own declarations, elsewhere the
// replacement in com/replacement/, which declares the same names with the same layouts and is
// implemented by the shared library tvncom.

#if defined(_WIN32)
#include <windows.h>
// windows.h first: the OLE headers rely on its types.
#include <objbase.h>
#include <ocidl.h>
#include <oleauto.h>
#include <olectl.h>
#else
#include "com/replacement/dispatch.h"
#include "com/replacement/error_info.h"
#include "com/replacement/guid.h"
#include "com/replacement/memory.h"
#include "com/replacement/property_pages.h"
#include "com/replacement/types.h"
#include "com/replacement/unknown.h"
#endif
