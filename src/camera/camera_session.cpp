/*
 * Swaps the session's camera handle through Replace, which Close calls with a null handle after
 * taking the exclusive lock itself.
 */
#include "camera/camera_session.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "camera/sdk_release.h"

void CameraSession::SetCameraId(std::string_view camera_id) {
    // A 600-byte ID keeps 511 bytes, leaving one for the terminator.
    const size_t length = std::min(camera_id.size(), kCameraIdSize - 1);
    std::memcpy(camera_id_, camera_id.data(), length);
    camera_id_[length] = '\0';
}

void CameraSession::Replace(J_CameraHandle camera,
                            [[maybe_unused]] const std::unique_lock<std::shared_mutex>& held) {
    assert(held.owns_lock() && held.mutex() == &lock_);
    tvn::camera::CloseCamera(handle_);
    handle_ = camera;
}

void CameraSession::Close() {
    // The mutex is not recursive: a caller already holding it would deadlock here.
    const auto held = LockForChange();
    Replace(nullptr, held);
}
