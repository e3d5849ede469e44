#include "grabber.h"

#include "com/scoped_bstr.h"
#include "host_error.h"
#include "hresult_text.h"
#include "platform/text.h"

namespace tvnhost {
namespace {

template <typename Interface>
tvn::com::ComPtr<Interface> Query(const tvn::com::ComPtr<ITavrinGenericGrabber>& object, REFIID iid,
                                  const char* name) {
    tvn::com::ComPtr<Interface> found;
    const HRESULT result = object.As(iid, &found);
    if (FAILED(result) || !found) {
        throw HostError(ExitCode::kModule, std::string("the grabber does not offer ") + name +
                                               " (" + HresultText(result) + ")");
    }
    return found;
}

}  // namespace

void Check(HRESULT result, const std::string& what) {
    if (FAILED(result)) throw HostError(ExitCode::kFailure, what + ": " + DescribeFailure(result));
}

Grabber::Grabber(GrabberModule& module) : generic_(module.CreateGrabber()) {
    image_ = Query<ITavrinImageProp>(generic_, IID_ITavrinImageProp, "ITavrinImageProp");
    usage_ = Query<ITavrinBufferUsageProp>(generic_, IID_ITavrinBufferUsageProp,
                                           "ITavrinBufferUsageProp");
    settings_ =
        Query<ITavrinSettingsProp>(generic_, IID_ITavrinSettingsProp, "ITavrinSettingsProp");
    adjustment_ = Query<ITavrinAdjustment>(generic_, IID_ITavrinAdjustment, "ITavrinAdjustment");
    advanced_ = Query<ITavrinAdvanceSettingsProp>(generic_, IID_ITavrinAdvanceSettingsProp,
                                                  "ITavrinAdvanceSettingsProp");
    time_source_ =
        Query<ITavrinTimeSourceProp>(generic_, IID_ITavrinTimeSourceProp, "ITavrinTimeSourceProp");
}

void Grabber::Load(const std::string& registry_path) {
    tvn::com::ScopedBstr path(tvn::platform::Utf8ToUtf16(registry_path));
    if (!path.Get()) throw HostError(ExitCode::kLoad, "no memory for the registry path");
    HRESULT result = S_OK;
    try {
        result = generic_->Load(path.Get());
    } catch (const char* text) {
        // The grabber reports a failed Load by throwing its message text.
        throw HostError(ExitCode::kLoad, std::string("the grabber cannot be loaded: ") +
                                             (text != nullptr ? text : "(no text)"));
    }
    if (FAILED(result)) {
        throw HostError(ExitCode::kLoad,
                        "the grabber cannot be loaded: " + DescribeFailure(result));
    }
}

ImageFormat Grabber::ReadImageFormat() const {
    ImageFormat format;
    LONG width = 0, height = 0, x = 0, y = 0, bytes = 0, bits = 0, depth = 0, code = 0;
    CheckedCall("reading the region of interest",
                [&] { return image_->GetROI(&width, &height, &x, &y); });
    image_->GetImageSize(&bytes);
    image_->GetBitsPerPixel(&bits);
    image_->GetBitDepth(&depth);
    image_->GetImageFormat(&code);
    format.width = width;
    format.height = height;
    format.x_offset = x;
    format.y_offset = y;
    format.image_bytes = bytes;
    format.bits_per_pixel = bits;
    format.bit_depth = depth;
    format.format_code = code;
    return format;
}

}  // namespace tvnhost
