#pragma once

#include "com/com.h"
#include "grabber/grabber_texts.h"
#include "host/identifiers.h"

// The class side of the grabber object: its class identity and the error report through which
// a failure reaches the host as COM error information.
class CTavrinJAICoClass {
public:
    static const CLSID& GetObjectCLSID() { return CLSID_TavrinJAI; }
    // The ProgID, which every error report names as its source.
    static const OLECHAR* ProgId() { return tvn::grabber::texts::kProgId; }

    // Makes a new error-information object the calling thread's current one: interface iid,
    // source the ProgID, description text (in the thread's ANSI code page), no help. Returns
    // result when it is not 0, else DISP_E_EXCEPTION; when no object can be made, nothing is
    // set and the same result is returned.
    static HRESULT Error(const char* text, REFIID iid = GUID_NULL, HRESULT result = 0);
    // What a waiting method reports when it had to wait: "overrun" as Error reports it, with
    // result S_FALSE. The error-information object is shared by every such report.
    static HRESULT ReportOverrun();

protected:
    CTavrinJAICoClass() = default;
    ~CTavrinJAICoClass() = default;
};
