/*
 * Shares one SDK factory among the cards by counting references: the first opening does the real
 * work, later ones only raise the count, and the last close gives the handle back. Opening also
 * attaches the in-use table and fills the camera table, which outlives the factory and is not
 * enumerated again once it has entries. The in-use operations at the end forward to the
 * cross-process table without taking the directory's lock.
 */
#include "camera/camera_directory.h"
#include "camera/sdk_release.h"

#include "camera/camera_texts.h"
#include "platform/debug_log.h"

using tvn::camera::CloseFactoryHandle;
using tvn::platform::LogPlain;
using tvn::platform::LogPrefixed;

namespace texts = tvn::camera::texts;

// The local static is constructed on the first call, and the language makes that safe when several
// threads arrive at once.
CameraDirectory& CameraDirectory::Process() {
    static CameraDirectory directory;
    return directory;
}

bool CameraDirectory::OpenFactory() {
    const tvn::platform::CriticalSectionLock lock(lock_);
    if (factory_open_count_ > 0) {
        ++factory_open_count_;
        return true;
    }
    LogPrefixed(texts::kOpenFactory);
    if (J_Factory_Open("", &factory_handle_) != J_OK) {
        // GetUniqueNumOfCameras and CloseFactory test the handle for null, so a failed opening
        // must not leave anything else in it.
        factory_handle_ = nullptr;
        LogPlain(texts::kFactoryNotOpened);
        return false;
    }
    // From here on a failure gives the factory handle back, so that the next opening starts
    // afresh; the camera table is kept.
    const auto close_factory = [this] {
        CloseFactoryHandle(factory_handle_);
        factory_handle_ = nullptr;
    };
    try {
        // Only an exception ends the opening here; a false result does not.
        AttachInUseTable();
    } catch (...) {
        close_factory();
        throw;
    }
    LogPlain(texts::kCallEnableForceIp);
    const J_Status force_ip = J_Factory_EnableForceIp(factory_handle_, 0);
    // A failure of this step is logged and the opening goes on.
    if (force_ip != J_OK) LogPrefixed(texts::kEnableForceIpFailed, force_ip);

    LogPlain(texts::kCallUpdateCameraList);
    uint8_t has_changed = 0;
    const J_Status update = J_Factory_UpdateCameraList(factory_handle_, &has_changed);
    LogPrefixed(texts::kCameraListUpdated, has_changed != 0 ? 1 : 0);
    if (update != J_OK) {
        LogPlain(texts::kCameraListNotUpdated);
        close_factory();
        return false;
    }
    const int32_t cameras = GetUniqueNumOfCameras();
    LogPrefixed(texts::kNumberOfCameras, cameras);
    if (cameras == 0) {
        LogPlain(texts::kNoCamera);
        close_factory();
        return false;
    }
    // Counted only after every step that can fail, so a failed opening leaves the count at 0 and
    // must not be paired with CloseFactory.
    ++factory_open_count_;
    return true;
}

void CameraDirectory::CloseFactory() {
    const tvn::platform::CriticalSectionLock lock(lock_);
    // After two openings the first close leaves 1 and the factory stays open; the second reaches 0
    // and closes it.
    if (--factory_open_count_ != 0) return;
    LogPrefixed(texts::kCloseFactory);
    if (factory_handle_ != nullptr) {
        CloseFactoryHandle(factory_handle_);
        factory_handle_ = nullptr;
    }
}

int32_t CameraDirectory::GetUniqueNumOfCameras() {
    const tvn::platform::CriticalSectionLock lock(lock_);
    if (!camera_table_.empty()) return static_cast<int32_t>(camera_table_.size());
    if (factory_handle_ == nullptr) return 0;

    LogPlain(texts::kCountingCameras);
    uint32_t count = 0;
    if (J_Factory_GetNumOfCameras(factory_handle_, &count) != J_OK) return 0;
    LogPlain(texts::kCamerasCounted);
    if (count == 0) return 0;

    // A camera whose ID or MAC address cannot be read is left out, so the result may be smaller
    // than the SDK's count.
    for (uint32_t index = 0; index < count; ++index) {
        char camera_id[kTextSize] = {};
        uint32_t size = kTextSize;
        if (J_Factory_GetCameraIDByIndex(factory_handle_, static_cast<int32_t>(index), camera_id,
                                         &size) != J_OK) {
            continue;
        }
        TerminateSdkText(camera_id);
        char mac[kTextSize] = {};
        // The previous call received this variable by address and may have changed it, so the full
        // buffer size is set again.
        size = kTextSize;
        if (J_Factory_GetCameraInfo(factory_handle_, camera_id, J_CAMERA_INFO_MAC_ADDRESS, mac,
                                    &size) != J_OK) {
            continue;
        }
        TerminateSdkText(mac);
        // A camera listed under several IDs keeps the one met first.
        camera_table_.try_emplace(mac, camera_id);
    }
    LogPlain(texts::kCameraTableFilled);
    return static_cast<int32_t>(camera_table_.size());
}

bool CameraDirectory::AttachInUseTable() {
    return in_use_table_.Attach();
}

bool CameraDirectory::IsCameraInUse(const char* mac) {
    return in_use_table_.IsInUse(mac);
}

bool CameraDirectory::SetInUseCamera(const char* mac) {
    return in_use_table_.SetInUse(mac);
}

void CameraDirectory::SetUnuseCamera(const char* mac) {
    in_use_table_.SetUnuse(mac);
}
