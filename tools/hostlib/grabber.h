#pragma once

#include <string>

#include "com/com_ptr.h"
#include "grabber_module.h"
#include "host/host_interfaces.h"
#include "hresult_text.h"
#include "image_format.h"

namespace tvnhost {

// One grabber object with the host interfaces tvnhost drives, created from the module. Every
// interface is released before the module.
class Grabber {
public:
    // Creates the object and asks it for its interfaces; throws HostError (kModule).
    explicit Grabber(GrabberModule& module);

    // Loads the grabber with the host's registry path: it opens a camera. A failure, thrown as a
    // text out of Load as the grabber does, becomes a HostError (kLoad) carrying that text.
    void Load(const std::string& registry_path);

    ITavrinGenericGrabber* generic() const { return generic_.Get(); }
    ITavrinImageProp* image() const { return image_.Get(); }
    ITavrinBufferUsageProp* usage() const { return usage_.Get(); }
    ITavrinSettingsProp* settings() const { return settings_.Get(); }
    ITavrinAdjustment* adjustment() const { return adjustment_.Get(); }
    ITavrinAdvanceSettingsProp* advanced() const { return advanced_.Get(); }
    ITavrinTimeSourceProp* time_source() const { return time_source_.Get(); }

    // The current region of interest, image size and format.
    ImageFormat ReadImageFormat() const;

private:
    tvn::com::ComPtr<ITavrinGenericGrabber> generic_;
    tvn::com::ComPtr<ITavrinImageProp> image_;
    tvn::com::ComPtr<ITavrinBufferUsageProp> usage_;
    tvn::com::ComPtr<ITavrinSettingsProp> settings_;
    tvn::com::ComPtr<ITavrinAdjustment> adjustment_;
    tvn::com::ComPtr<ITavrinAdvanceSettingsProp> advanced_;
    tvn::com::ComPtr<ITavrinTimeSourceProp> time_source_;
};

// Throws HostError (kFailure) "what: the grabber's description" when result is a failure.
void Check(HRESULT result, const std::string& what);

// Runs one call of a grabber interface and throws HostError (kFailure) "what: the grabber's
// description" when it fails. Error information left by an earlier call is dropped first, so a
// failure that sets none is not described by a stale one.
template <typename Call>
HRESULT CheckedCall(const std::string& what, Call call) {
    DiscardErrorInfo();
    const HRESULT result = call();
    Check(result, what);
    return result;
}

}  // namespace tvnhost
