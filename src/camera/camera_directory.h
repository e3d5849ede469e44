#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "camera/camera_session.h"
#include "camera/camera_user.h"
#include "camera/in_use_table.h"
#include "platform/critical_section.h"
#include "sdk/jai_factory.h"

// The process's camera directory: the SDK factory shared by every camera card, the table of
// cameras (one entry per MAC address) and the cross-process table of cameras in use. Host
// threads may create and destroy cards at once: opening, choosing and releasing a camera run
// one at a time under the directory's lock.
class CameraDirectory {
public:
    static constexpr size_t kTextSize = 512;

    CameraDirectory() = default;
    ~CameraDirectory() = default;
    CameraDirectory(const CameraDirectory&) = delete;
    CameraDirectory& operator=(const CameraDirectory&) = delete;

    // The directory every card of the process shares.
    static CameraDirectory& Process();

    // Takes a reference on the factory; the first one opens it and enumerates the cameras.
    bool OpenFactory();
    // Gives a reference back; the last one closes the factory.
    void CloseFactory();
    // Fills the camera table if it is empty; returns its size.
    int32_t GetUniqueNumOfCameras();

    // Chooses, opens, configures and reserves a camera for a card under construction. Throws a
    // message text when none can be; the card then holds neither camera nor factory reference.
    void SelectAndOpenCamera(CameraUser& card);
    // Opens a camera on the shared factory; null on failure.
    J_CameraHandle OpenCameraById(const char* camera_id);
    // Opens the camera of the session's camera ID into the session; false on failure.
    bool OpenSessionCamera(CameraSession& session);
    // Maximum image size, zero offsets, pixel format, settings key path, saved settings.
    void ApplyDefaultParameters(CameraUser& card);
    bool ReadLastCamera(CameraUser& card, char* mac, size_t size);
    void SaveLastCamera(CameraUser& card, const char* mac);
    // Rebuilds the card's added-feature map from the defaults and the AddFeature value.
    void LoadAddedFeatures(CameraUser& card);
    void ClearAddedFeatures(CameraUser& card);
    // Unmarks and closes the card's camera, then gives its factory reference back.
    void ReleaseCamera(CameraUser& card);

    // The cross-process table of cameras in use (in_use_table.h).
    bool AttachInUseTable();
    bool IsCameraInUse(const char* mac);
    bool SetInUseCamera(const char* mac);
    void SetUnuseCamera(const char* mac);
    // Keeps other processes from changing the table while it lives, so that a camera found
    // free stays free until it is marked.
    tvn::camera::InUseTable::Lock LockInUseTable() {
        return tvn::camera::InUseTable::Lock(in_use_table_);
    }

    // MAC address -> camera ID, in ascending byte order of the MAC address. Filled once, while
    // the first card is opened, and never changed after.
    const std::map<std::string, std::string>& camera_table() const { return camera_table_; }
    J_FactoryHandle factory_handle() const { return factory_handle_; }
    int32_t factory_open_count() const { return factory_open_count_; }

private:
    // A text the SDK wrote into a buffer of kTextSize bytes ends within it, even where the SDK
    // filled the whole buffer.
    static void TerminateSdkText(char (&text)[kTextSize]) { text[kTextSize - 1] = '\0'; }

    // Entered by every operation that reads or changes the factory or the camera table;
    // recursive, as those operations call each other. The in-use table has a lock of its own.
    tvn::platform::CriticalSection lock_;
    tvn::camera::InUseTable in_use_table_;
    std::map<std::string, std::string> camera_table_;
    J_FactoryHandle factory_handle_ = nullptr;
    int32_t factory_open_count_ = 0;
};
