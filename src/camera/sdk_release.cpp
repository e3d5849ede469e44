#include "camera/sdk_release.h"

#include "camera/camera_texts.h"
#include "platform/debug_log.h"

namespace tvn::camera {

using platform::LogPlainFormatted;

namespace {

constexpr size_t kErrorMessageSize = 256;

template <typename Handle, typename Close>
void CloseTwice(const char* call, Handle handle, Close close) {
    if (handle == nullptr) return;
    // The second result is only logged, so a handle refused twice gives two debug lines and the
    // caller learns nothing.
    if (!Succeeded(call, close(handle))) Succeeded(call, close(handle));
}

}  // namespace

bool Succeeded(const char* call, J_Status status) {
    if (status == J_OK) return true;
    LogPlainFormatted(kErrorMessageSize, texts::kSdkCallFailed, call, status);
    return false;
}

void CloseCamera(J_CameraHandle camera) {
    CloseTwice("J_Camera_Close", camera, J_Camera_Close);
}

void CloseFactoryHandle(J_FactoryHandle factory) {
    CloseTwice("J_Factory_Close", factory, J_Factory_Close);
}

void CloseEventCondition(J_EventHandle condition) {
    CloseTwice("J_Event_Close", condition, J_Event_Close);
}

}  // namespace tvn::camera
