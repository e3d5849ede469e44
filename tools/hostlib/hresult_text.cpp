/*
 * Puts failed COM calls into words. DescribeFailure prefers the description left in the thread's
 * error information and falls back to HresultText, which gives the hexadecimal code and perhaps a
 * name.
 */
#include "hresult_text.h"

#include <cstdint>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "platform/text.h"

namespace tvnhost {

std::string HresultText(HRESULT result) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto value = static_cast<uint32_t>(result);
    std::string text = "0x";
    // Takes four bits at a time from the top, so there are eight digits with leading zeros kept: 1
    // gives "0x00000001".
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xFu];
    switch (value) {
        case 0x00000001u:
            return text + " S_FALSE";
        case 0x80004001u:
            return text + " E_NOTIMPL";
        case 0x80004002u:
            return text + " E_NOINTERFACE";
        case 0x80004003u:
            return text + " E_POINTER";
        case 0x80004005u:
            return text + " E_FAIL";
        case 0x8007000Eu:
            return text + " E_OUTOFMEMORY";
        case 0x80070057u:
            return text + " E_INVALIDARG";
        case 0x80020009u:
            return text + " DISP_E_EXCEPTION";
        case 0x80040111u:
            return text + " CLASS_E_CLASSNOTAVAILABLE";
        case 0x80040154u:
            return text + " REGDB_E_CLASSNOTREG";
        default:
            return text;
    }
}

std::string DescribeFailure(HRESULT result) {
    tvn::com::ComPtr<IErrorInfo> info;
    // With no error object the result is S_FALSE, which SUCCEEDED would let through. Reading also
    // clears the thread's error information, so a second call for the same failure finds only the
    // code.
    if (GetErrorInfo(0, info.Receive()) == S_OK && info) {
        tvn::com::ScopedBstr description;
        if (SUCCEEDED(info->GetDescription(description.Receive())) && description.Length() > 0) {
            return tvn::platform::Utf16ToUtf8(description.ToU16String());
        }
    }
    return HresultText(result);
}

void DiscardErrorInfo() {
    tvn::com::ComPtr<IErrorInfo> info;
    GetErrorInfo(0, info.Receive());
}

}  // namespace tvnhost
