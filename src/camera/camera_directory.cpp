#include "camera/camera_directory.h"
#include "camera/sdk_release.h"

#include "platform/debug_log.h"

using tvn::camera::CloseFactoryHandle;
using tvn::platform::LogPlain;
using tvn::platform::LogPrefixed;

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
    LogPrefixed("Step 0 Open Factory");
    if (J_Factory_Open("", &factory_handle_) != J_OK) {
        factory_handle_ = nullptr;
        LogPlain("Could not open factory!");
        return false;
    }
    // From here on a failure gives the factory handle back, so that the next opening starts
    // afresh; the camera table is kept.
    const auto close_factory = [this] {
        CloseFactoryHandle(factory_handle_);
        factory_handle_ = nullptr;
    };
    try {
        AttachInUseTable();
    } catch (...) {
        close_factory();
        throw;
    }
    LogPlain("Call J_Factory_EnableForceIp.");
    const J_Status force_ip = J_Factory_EnableForceIp(factory_handle_, 0);
    if (force_ip != J_OK) LogPrefixed("J_Factory_EnableForceIp is failed %d", force_ip);

    LogPlain("Call J_Factory_UpdateCameraList.");
    uint8_t has_changed = 0;
    const J_Status update = J_Factory_UpdateCameraList(factory_handle_, &has_changed);
    LogPrefixed("Step 1 UpdateCameraList changed %d", has_changed != 0 ? 1 : 0);
    if (update != J_OK) {
        LogPlain("Could not update camera list!");
        close_factory();
        return false;
    }
    const int32_t cameras = GetUniqueNumOfCameras();
    LogPrefixed("Step 2 Get Number of Cameras %d", cameras);
    if (cameras == 0) {
        LogPlain("There is no camera!");
        close_factory();
        return false;
    }
    ++factory_open_count_;
    return true;
}

void CameraDirectory::CloseFactory() {
    const tvn::platform::CriticalSectionLock lock(lock_);
    if (--factory_open_count_ != 0) return;
    LogPrefixed("Close Factory");
    if (factory_handle_ != nullptr) {
        CloseFactoryHandle(factory_handle_);
        factory_handle_ = nullptr;
    }
}

int32_t CameraDirectory::GetUniqueNumOfCameras() {
    const tvn::platform::CriticalSectionLock lock(lock_);
    if (!camera_table_.empty()) return static_cast<int32_t>(camera_table_.size());
    if (factory_handle_ == nullptr) return 0;

    LogPlain("CJAICard::GetUniqueNumOfCameras()--- 0");
    uint32_t count = 0;
    if (J_Factory_GetNumOfCameras(factory_handle_, &count) != J_OK) return 0;
    LogPlain("CJAICard::GetUniqueNumOfCameras()--- 1");
    if (count == 0) return 0;

    for (uint32_t index = 0; index < count; ++index) {
        char camera_id[kTextSize] = {};
        uint32_t size = kTextSize;
        if (J_Factory_GetCameraIDByIndex(factory_handle_, static_cast<int32_t>(index), camera_id,
                                         &size) != J_OK) {
            continue;
        }
        TerminateSdkText(camera_id);
        char mac[kTextSize] = {};
        size = kTextSize;
        if (J_Factory_GetCameraInfo(factory_handle_, camera_id, J_CAMERA_INFO_MAC_ADDRESS, mac,
                                    &size) != J_OK) {
            continue;
        }
        TerminateSdkText(mac);
        // A camera listed under several IDs keeps the one met first.
        camera_table_.try_emplace(mac, camera_id);
    }
    LogPlain("CJAICard::GetUniqueNumOfCameras()--- 3");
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
