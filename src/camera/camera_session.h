#pragma once

#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <string_view>

#include "sdk/jai_factory.h"
#include "settings/feature_node.h"

// The card's opened camera: its handle, its camera ID and the lock that keeps every thread off
// a handle being closed or replaced. The host's threads and the card's monitoring threads use
// the handle under the shared side of the lock; closing or replacing it (a camera switch, the
// card's end) takes the exclusive side, so no thread reads through a closed camera.
class CameraSession final : public tvn::settings::FeatureSource {
public:
    static constexpr size_t kCameraIdSize = 512;

    CameraSession() = default;
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    J_CameraHandle handle() const { return handle_; }
    bool is_open() const { return handle_ != nullptr; }
    const char* camera_id() const { return camera_id_; }
    // The camera's node of that name, looked up into a handle of its own.
    tvn::settings::FeatureNode FindNode(const char* name) const override {
        return tvn::settings::FeatureNode::Find(handle_, name);
    }

    // The ID of the camera opened next, cut to what the ID's 512 bytes hold.
    void SetCameraId(std::string_view camera_id);

    // Held by a thread that uses the handle.
    std::shared_lock<std::shared_mutex> LockForUse() const { return std::shared_lock(lock_); }
    // Held while the handle is closed or replaced.
    std::unique_lock<std::shared_mutex> LockForChange() { return std::unique_lock(lock_); }
    // Closes the open camera, if any, and takes `camera` in its place; the caller holds `held`,
    // the exclusive side of this session's lock.
    void Replace(J_CameraHandle camera, const std::unique_lock<std::shared_mutex>& held);
    // Closes the open camera, if any, under the exclusive lock.
    void Close();

private:
    J_CameraHandle handle_ = nullptr;
    char camera_id_[kCameraIdSize] = {};
    mutable std::shared_mutex lock_;
};
