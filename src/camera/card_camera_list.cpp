// The camera selection list, setting 0: every camera of the process's camera table, and the
// switch of the card to another of them.

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string>

#include "camera/camera_directory.h"
#include "camera/camera_texts.h"
#include "camera/jai_card.h"
#include "camera/sdk_release.h"
#include "platform/debug_log.h"
#include "platform/text.h"
#include "settings/settings_texts.h"

using tvn::camera::CloseCamera;
using tvn::platform::LogPlain;
using tvn::platform::LogPrefixed;

namespace texts = tvn::camera::texts;

namespace {

constexpr size_t kTextSize = CameraDirectory::kTextSize;
using TextBuffer = std::array<char, kTextSize>;

// A camera information text, zero-terminated; empty when it cannot be read.
TextBuffer ReadCameraInfo(J_FactoryHandle factory, const char* camera_id, J_CameraInfo item) {
    TextBuffer text{};
    uint32_t size = kTextSize;
    if (J_Factory_GetCameraInfo(factory, camera_id, item, text.data(), &size) != J_OK) {
        text.fill('\0');
    }
    text.back() = '\0';
    return text;
}

}  // namespace

bool CJAICard::BuildCameraList() {
    const auto& table = directory_.camera_table();
    if (table.empty()) return false;
    AddSetting(tvn::settings::texts::kCameraListName, 0, static_cast<CCameraIndex*>(this));
    int32_t position = 0;
    for (const auto& entry : table) {
        const char* camera_id = entry.second.c_str();
        const TextBuffer model =
            ReadCameraInfo(directory_.factory_handle(), camera_id, J_CAMERA_INFO_MODEL_NAME);
        const TextBuffer serial =
            ReadCameraInfo(directory_.factory_handle(), camera_id, J_CAMERA_INFO_SERIAL_NUMBER);
        // Cut to what the camera list's 512-byte text holds.
        TextBuffer text{};
        const int length = std::snprintf(text.data(), text.size(), texts::kCameraChoice,
                                         model.data(), serial.data());
        if (length < 0) text[0] = '\0';  // no text can come of the camera's: an empty choice
        LogPlain(text.data());
        AddChoice(0, tvn::platform::AnsiToUtf16(text.data()), position);
        ++position;
    }
    return true;
}

int32_t CJAICard::GetCameraIndex() {
    int32_t position = 0;
    for (const auto& entry : directory_.camera_table()) {
        if (entry.second == session_.camera_id()) break;
        ++position;
    }
    return position;
}

void CJAICard::SetCameraIndex(int32_t position) {
    const auto& table = directory_.camera_table();
    if (table.empty() || position < 0 || static_cast<size_t>(position) >= table.size()) return;
    const auto& [mac, camera_id] = *std::next(table.begin(), position);
    if (camera_id == session_.camera_id()) return;
    // The stream and the host hold the frame buffers that a switch would make anew.
    if (IsAcquiring()) {
        LogPrefixed(texts::kNoSwitchWhileGrabbing);
        return;
    }

    // From the check to the mark: no other process takes the camera chosen here.
    const auto in_use_lock = directory_.LockInUseTable();
    LogPrefixed(texts::kCheckChosenCameraFree);
    if (directory_.IsCameraInUse(mac.c_str())) return;
    const J_CameraHandle camera = directory_.OpenCameraById(camera_id.c_str());
    if (camera == nullptr) return;
    // Marked before the previous camera is given back and before it is configured: a camera
    // this process holds is never taken by another, also when its configuration fails (the
    // card's release unmarks it). A camera that cannot be marked is not taken.
    LogPrefixed(texts::kMarkChosenCameraInUse);
    if (!directory_.SetInUseCamera(mac.c_str())) {
        CloseCamera(camera);
        return;
    }

    // The monitoring threads read the lines through the camera handle: none reads through the
    // camera closed here.
    auto handle_lock = session_.LockForChange();
    if (session_.is_open()) {
        LogPrefixed(texts::kReadPreviousMacAddress);
        TextBuffer previous{};
        uint32_t size = kTextSize;
        const J_Status found =
            J_Factory_GetCameraInfo(directory_.factory_handle(), session_.camera_id(),
                                    J_CAMERA_INFO_MAC_ADDRESS, previous.data(), &size);
        previous.back() = '\0';
        LogPrefixed(texts::kUnmarkPreviousCamera);
        // Without its MAC address the camera cannot be found in the in-use table.
        if (found == J_OK) directory_.SetUnuseCamera(previous.data());
    }
    session_.Replace(camera, handle_lock);
    handle_lock.unlock();
    session_.SetCameraId(camera_id);

    directory_.ApplyDefaultParameters(*this);
    ReallocateBuffers();
    directory_.SaveLastCamera(*this, mac.c_str());
}
