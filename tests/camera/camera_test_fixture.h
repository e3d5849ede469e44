#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camera/camera_directory.h"
#include "camera/jai_card.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"

namespace tvn::camera_test {

// One camera, model "M1", serial number "S2", reached under two camera IDs; the ID listed first
// sorts last.
inline constexpr const char kOneCameraTwoIds[] = R"json({"cameras": [
  {"model": "M1", "serialNumber": "S2", "macAddress": "00-11-22-33-44-55",
   "cameraIds": ["GigE::Z::00-11-22-33-44-55", "GigE::A::00-11-22-33-44-55"],
   "features": "builtin"}
]})json";

// A fresh simulated world, a registry path and a camera directory of the test's own, so that
// no test sees the cameras or the factory of another.
class CameraTest : public ::testing::Test {
protected:
    std::unique_ptr<CJAICard> MakeCard() {
        return std::make_unique<CJAICard>(platform::AnsiToUtf16(registry_path_), directory_);
    }

    // The text a construction throws, or empty when it does not throw.
    std::string ConstructionFailure() {
        try {
            MakeCard();
        } catch (const char* text) {
            return text;
        }
        return {};
    }

    void WriteString(const std::string& key, const std::string& name, const std::string& value) {
        auto opened = platform::RegistryKey::CreateOrOpen(platform::RegistryRoot::kCurrentUser, key,
                                                          platform::RegistryAccess::kReadWrite);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->WriteString(name, value));
    }

    std::string ReadString(const std::string& key, const std::string& name) {
        auto opened = platform::RegistryKey::OpenExisting(platform::RegistryRoot::kCurrentUser, key,
                                                          platform::RegistryAccess::kRead);
        if (!opened) return {};
        return opened->ReadString(name).value_or(std::string{});
    }

    std::string ModuleKey() const { return registry_path_ + "JAI\\"; }

    sim::ScopedWorld world_;
    std::string registry_path_ = test::UniqueRegistryPath();
    CameraDirectory directory_;
};

}  // namespace tvn::camera_test
