/*
 * Asks the camera SDK for its cameras and merges the entries that share a MAC address.
 * ListSdkCameras opens the factory, refreshes the SDK's list, and only then counts and reads the
 * entries by index. The factory closes when the function leaves, also by an exception.
 */
#include "sdk_camera_list.h"

#include <algorithm>
#include <map>
#include <optional>

#include "host_error.h"

namespace tvnhost {
namespace {

// Reads one text through an SDK call taking a buffer and an in/out size, growing the buffer
// when the SDK says it needs more.
template <typename Call>
std::optional<std::string> ReadText(Call call) {
    std::string buffer(512, '\0');
    // Two attempts: one with 512 bytes and one with the size the SDK asked for. If it asks for
    // 600, the second call gets 600; a further refusal gives nullopt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto size = static_cast<uint32_t>(buffer.size());
        const J_Status status = call(buffer.data(), &size);
        if (status == J_OK) {
            // Cuts the text at its first NUL. Without one, find gives npos and min keeps the whole
            // buffer.
            buffer.resize(std::min(buffer.find('\0'), buffer.size()));
            return buffer;
        }
        if (status != J_ERR_BUFFER_TOO_SMALL || size <= buffer.size()) return std::nullopt;
        buffer.assign(size, '\0');
    }
    return std::nullopt;
}

class OpenFactory {
public:
    explicit OpenFactory(const CameraSdkLibrary& sdk) : sdk_(sdk) {
        const J_Status status = sdk_.Open("", &factory_);
        if (status != J_OK) {
            throw HostError(ExitCode::kModule, "the camera SDK cannot be opened (status " +
                                                   std::to_string(status) + ")");
        }
    }
    // A constructor that throws is not followed by the destructor, so Close runs only after an
    // Open that succeeded.
    ~OpenFactory() { sdk_.Close(factory_); }
    OpenFactory(const OpenFactory&) = delete;
    OpenFactory& operator=(const OpenFactory&) = delete;
    J_FactoryHandle handle() const { return factory_; }

private:
    const CameraSdkLibrary& sdk_;
    J_FactoryHandle factory_ = nullptr;
};

}  // namespace

std::vector<SdkCamera> ListSdkCameras(const CameraSdkLibrary& sdk) {
    OpenFactory factory(sdk);
    uint8_t changed = 0;
    J_Status status = sdk.UpdateCameraList(factory.handle(), &changed);
    uint32_t count = 0;
    if (status == J_OK) status = sdk.GetNumOfCameras(factory.handle(), &count);
    if (status != J_OK) {
        throw HostError(ExitCode::kModule, "the camera SDK cannot search for cameras (status " +
                                               std::to_string(status) + ")");
    }

    std::map<std::string, SdkCamera> by_mac;
    for (uint32_t index = 0; index < count; ++index) {
        const auto id = ReadText([&](char* buffer, uint32_t* size) {
            return sdk.GetCameraIDByIndex(factory.handle(), static_cast<int32_t>(index), buffer,
                                          size);
        });
        // An entry whose ID or MAC address cannot be read is left out, and the rest are still
        // listed.
        if (!id) continue;
        const auto info = [&](uint32_t item) {
            return ReadText([&](char* buffer, uint32_t* size) {
                return sdk.GetCameraInfo(factory.handle(), id->c_str(), item, buffer, size);
            });
        };
        const auto mac = info(J_CAMERA_INFO_MAC_ADDRESS);
        if (!mac) continue;
        SdkCamera& camera = by_mac[*mac];
        // An empty ID list marks an entry that by_mac has just created. Model and serial number
        // are therefore read once, through the first ID; two IDs with one MAC address give one
        // camera with two camera_ids.
        if (camera.camera_ids.empty()) {
            camera.mac_address = *mac;
            camera.model = info(J_CAMERA_INFO_MODEL_NAME).value_or("?");
            camera.serial_number = info(J_CAMERA_INFO_SERIAL_NUMBER).value_or("?");
        }
        camera.camera_ids.push_back(*id);
    }
    std::vector<SdkCamera> cameras;
    cameras.reserve(by_mac.size());
    // The map iterates in ascending key order, which gives the result its MAC-address order.
    for (auto& [mac, camera] : by_mac) cameras.push_back(std::move(camera));
    return cameras;
}

}  // namespace tvnhost
