#include "grabber/tavrin_jai_co_class.h"

#include <string_view>

#include "com/com_ptr.h"
#include "com/wide_string.h"
#include "platform/text.h"

HRESULT CTavrinJAICoClass::Error(const char* text, REFIID iid, HRESULT result) {
    const HRESULT returned = result != 0 ? result : DISP_E_EXCEPTION;
    tvn::com::ComPtr<ICreateErrorInfo> creator;
    if (FAILED(CreateErrorInfo(creator.Receive())) || !creator) return returned;

    // The setters take writable strings.
    tvn::com::OleString source = ProgId();
    tvn::com::OleString description = tvn::com::ToOleString(
        tvn::platform::AnsiToUtf16(text ? std::string_view(text) : std::string_view()));
    creator->SetGUID(iid);
    creator->SetSource(source.data());
    creator->SetDescription(description.data());

    tvn::com::ComPtr<IErrorInfo> info;
    if (SUCCEEDED(creator.As(IID_IErrorInfo, &info))) SetErrorInfo(0, info.Get());
    return returned;
}
