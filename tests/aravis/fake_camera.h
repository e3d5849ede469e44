#pragma once

// Aravis's own fake GigE Vision camera, run in the test process on the loopback interface of
// the process's own network namespace: it answers discovery, control and streaming over UDP as
// a real camera does.

#include <arv.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "private_network.h"
#include "sdk/jai_factory.h"

namespace tvn::aravis::test {

inline constexpr const char* kFakeSerial = "GV01";

class FakeCamera {
public:
    // Aravis's own camera description, or the one in `genicam_file`.
    explicit FakeCamera(const char* genicam_file = nullptr) {
        const char* failure = PrivateNetworkFailure();
        EXPECT_EQ(failure, nullptr) << "the tests need a network namespace of their own (run "
                                       "them as root or with user namespaces): "
                                    << failure;
        if (failure != nullptr) return;
        camera_ = arv_gv_fake_camera_new_full("lo", kFakeSerial, genicam_file);
        EXPECT_TRUE(camera_ != nullptr && arv_gv_fake_camera_is_running(camera_))
            << "the fake GigE Vision camera cannot run on the loopback interface";
    }
    ~FakeCamera() { Stop(); }
    FakeCamera(const FakeCamera&) = delete;
    FakeCamera& operator=(const FakeCamera&) = delete;

    // The camera disappears from the network, as when it is unplugged.
    void Stop() {
        if (camera_ != nullptr) g_object_unref(camera_);
        camera_ = nullptr;
    }

    // The camera's registers and memory, as its own firmware sees them.
    ArvFakeCamera* device() const { return arv_gv_fake_camera_get_fake_camera(camera_); }

private:
    ArvGvFakeCamera* camera_ = nullptr;
};

// The ID the factory lists the fake camera under.
inline std::string FakeCameraId(J_FactoryHandle factory) {
    uint32_t count = 0;
    EXPECT_EQ(J_Factory_GetNumOfCameras(factory, &count), J_OK);
    for (uint32_t index = 0; index < count; ++index) {
        char id[256] = {};
        uint32_t size = sizeof id;
        if (J_Factory_GetCameraIDByIndex(factory, static_cast<int32_t>(index), id, &size) != J_OK) {
            continue;
        }
        char serial[64] = {};
        size = sizeof serial;
        if (J_Factory_GetCameraInfo(factory, id, J_CAMERA_INFO_SERIAL_NUMBER, serial, &size) ==
                J_OK &&
            std::string(serial) == kFakeSerial) {
            return id;
        }
    }
    return "";
}

// An open factory that has searched once, and the fake camera opened through it.
class OpenFakeCamera {
public:
    OpenFakeCamera() {
        EXPECT_EQ(J_Factory_Open("", &factory_), J_OK);
        uint8_t changed = 0;
        EXPECT_EQ(J_Factory_UpdateCameraList(factory_, &changed), J_OK);
        id_ = FakeCameraId(factory_);
        EXPECT_FALSE(id_.empty()) << "the factory does not list the fake camera";
        EXPECT_EQ(J_Camera_Open(factory_, id_.c_str(), &camera_), J_OK);
    }
    ~OpenFakeCamera() {
        if (camera_ != nullptr) J_Camera_Close(camera_);
        if (factory_ != nullptr) J_Factory_Close(factory_);
    }
    OpenFakeCamera(const OpenFakeCamera&) = delete;
    OpenFakeCamera& operator=(const OpenFakeCamera&) = delete;

    J_Status CloseCamera() {
        const J_Status closed = J_Camera_Close(camera_);
        if (closed == J_OK) camera_ = nullptr;
        return closed;
    }

    J_FactoryHandle factory() const { return factory_; }
    J_CameraHandle camera() const { return camera_; }
    const std::string& id() const { return id_; }

    J_NodeHandle Node(const char* name) const {
        J_NodeHandle node = nullptr;
        EXPECT_EQ(J_Camera_GetNodeByName(camera_, name, &node), J_OK) << name;
        return node;
    }
    int64_t Int(const char* name) const {
        int64_t value = 0;
        EXPECT_EQ(J_Node_GetValueInt64(Node(name), 0, &value), J_OK) << name;
        return value;
    }

private:
    J_FactoryHandle factory_ = nullptr;
    J_CameraHandle camera_ = nullptr;
    std::string id_;
};

}  // namespace tvn::aravis::test
