#pragma once

// COM strings (BSTR) and task memory. A BSTR points at UTF-16 text that is preceded by its length
// in bytes (4 bytes) and followed by a zero code unit; it may contain zeros. A null BSTR is the
// empty string. Everything allocated here is freed here, whichever module allocated it.

#include "com/replacement/types.h"

// A copy of the zero-terminated text; null for null text.
extern "C" TVNCOM_API BSTR STDAPICALLTYPE SysAllocString(const OLECHAR* text);
// A string of length code units, copied from text when it is not null, else zero-filled.
extern "C" TVNCOM_API BSTR STDAPICALLTYPE SysAllocStringLen(const OLECHAR* text, UINT length);
// Replaces *target with a copy of text (which may point into *target). FALSE, with *target left
// as it was, when no memory is left.
extern "C" TVNCOM_API INT STDAPICALLTYPE SysReAllocString(BSTR* target, const OLECHAR* text);
extern "C" TVNCOM_API void STDAPICALLTYPE SysFreeString(BSTR text);
// Length in code units, and in bytes; 0 for null.
extern "C" TVNCOM_API UINT STDAPICALLTYPE SysStringLen(BSTR text);
extern "C" TVNCOM_API UINT STDAPICALLTYPE SysStringByteLen(BSTR text);

extern "C" TVNCOM_API LPVOID STDAPICALLTYPE CoTaskMemAlloc(SIZE_T size);
extern "C" TVNCOM_API void STDAPICALLTYPE CoTaskMemFree(LPVOID memory);
