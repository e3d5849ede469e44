#pragma once

// The part of COM that the helpers of this folder (ComPtr, ScopedBstr, the string and GUID
// texts) stand on: result codes, GUIDs, IUnknown, BSTRs and task memory. The replacement's own
// implementation uses those helpers, so they must not reach the rest of it (dispatch, error
// information, property pages), which com.h adds.

#if defined(_WIN32)
#include <windows.h>
// windows.h first: the OLE headers rely on its types.
#include <objbase.h>
#include <oleauto.h>
#else
#include "com/replacement/guid.h"
#include "com/replacement/memory.h"
#include "com/replacement/types.h"
#include "com/replacement/unknown.h"
#endif
