#include <algorithm>
#include <cstring>

#include "camera/camera_directory.h"
#include "camera/camera_texts.h"
#include "platform/debug_log.h"

using tvn::platform::LogPlain;
using tvn::platform::LogPrefixed;

namespace texts = tvn::camera::texts;

namespace {

// Copies a text into a fixed buffer, cut to fit and always terminated.
void CopyText(char* target, size_t size, const std::string& text) {
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

}  // namespace

void CameraDirectory::SelectAndOpenCamera(CameraUser& card) {
    CameraSession& session = card.camera_session();
    const tvn::platform::CriticalSectionLock lock(lock_);
    if (!OpenFactory()) throw tvn::camera::texts::kFactoryFailed;
    char mac[kTextSize] = {};
    bool marked = false;
    // A card that cannot be made ready gives back what it took: its camera, the factory, then
    // the mark, so that the camera is free only once it is closed.
    try {
        // From the first check to the mark: no other process takes the camera chosen here.
        const auto in_use_lock = LockInUseTable();
        bool opened = false;

        LogPrefixed(texts::kTryLastCamera);
        if (ReadLastCamera(card, mac, sizeof mac)) {
            LogPrefixed(texts::kCheckLastCameraFree);
            if (IsCameraInUse(mac)) {
                LogPrefixed(texts::kLastCameraInUse);
            } else {
                LogPrefixed(texts::kFindLastCamera);
                const auto entry = camera_table_.find(mac);
                if (entry != camera_table_.end()) {
                    session.SetCameraId(entry->second);
                    LogPlain(session.camera_id());
                    LogPrefixed(texts::kOpenLastCamera);
                    opened = OpenSessionCamera(session);
                }
            }
        }
        if (!opened) {
            LogPrefixed(texts::kTryFreeCamera);
            for (const auto& [entry_mac, camera_id] : camera_table_) {
                LogPrefixed(texts::kCheckCameraFree);
                if (IsCameraInUse(entry_mac.c_str())) {
                    LogPrefixed(texts::kCameraInUse);
                    continue;
                }
                LogPrefixed(texts::kOpenCamera);
                session.SetCameraId(camera_id);
                LogPlain(session.camera_id());
                if (!OpenSessionCamera(session)) {
                    LogPrefixed(texts::kCameraNotOpened);
                    continue;
                }
                CopyText(mac, sizeof mac, entry_mac);
                opened = true;
                break;
            }
        }
        if (!opened) throw tvn::camera::texts::kNoFreeCamera;

        LogPrefixed(texts::kCurrentCameraId, session.camera_id());
        LogPrefixed(texts::kConfigureCamera);
        ApplyDefaultParameters(card);

        LogPrefixed(texts::kMarkCameraInUse);
        LogPlain(mac);
        // A camera that cannot be marked would be free to every other process: it is not taken.
        marked = SetInUseCamera(mac);
        if (!marked) throw tvn::camera::texts::kNoFreeCamera;
        SaveLastCamera(card, mac);
        LogPrefixed(texts::kInitialisationDone);
    } catch (...) {
        session.Close();
        CloseFactory();
        if (marked) SetUnuseCamera(mac);
        throw;
    }
}

J_CameraHandle CameraDirectory::OpenCameraById(const char* camera_id) {
    J_CameraHandle camera = nullptr;
    return J_Camera_Open(factory_handle_, camera_id, &camera) == J_OK ? camera : nullptr;
}

bool CameraDirectory::OpenSessionCamera(CameraSession& session) {
    const J_CameraHandle camera = OpenCameraById(session.camera_id());
    session.Replace(camera, session.LockForChange());
    return camera != nullptr;
}

void CameraDirectory::ReleaseCamera(CameraUser& card) {
    const tvn::platform::CriticalSectionLock lock(lock_);
    CameraSession& session = card.camera_session();
    if (session.is_open()) {
        LogPrefixed(texts::kReadMacAddress);
        char mac[kTextSize] = {};
        uint32_t size = kTextSize;
        const J_Status found = J_Factory_GetCameraInfo(factory_handle_, session.camera_id(),
                                                       J_CAMERA_INFO_MAC_ADDRESS, mac, &size);
        TerminateSdkText(mac);
        // Without its MAC address the camera cannot be found in the in-use table.
        if (found == J_OK) SetUnuseCamera(mac);
        LogPrefixed(texts::kCloseCamera);
        session.Close();
    }
    CloseFactory();
}
