// The factory functions of the camera SDK contract over Aravis's device list.

#include <arv.h>

#include <algorithm>

#include "platform/debug_log.h"
#include "sdk/aravis/aravis_texts.h"
#include "sdk/aravis/backend.h"
#include "sdk/aravis/camera.h"
#include "sdk/common/value_out.h"

using tvn::aravis::Backend;
using tvn::aravis::DeviceEntry;
using tvn::aravis::Factory;
using tvn::aravis::Guarded;
using tvn::sdk::CopyText;
using tvn::sdk::HandleOf;
using tvn::sdk::IdOf;

namespace {

// Building a std::string from a null pointer is undefined, so a detail missing from Aravis's list
// becomes empty text. The copy also outlives the list the pointer belongs to.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

// Aravis writes MAC addresses with colons, the camera card expects the GigE Vision dashes.
std::string DashedMac(std::string mac) {
    // For example, "0a:1b:2c" becomes "0A-1B-2C". SearchDevices passes every physical id through
    // here, so an id that is no MAC address is rewritten in the same way.
    std::replace(mac.begin(), mac.end(), ':', '-');
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold.
    std::transform(mac.begin(), mac.end(), mac.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return mac;
}

// Rebuilds Aravis's device list and copies it into entries of our own, in Aravis's order.
std::vector<DeviceEntry> SearchDevices(Backend& backend) {
    // The lock covers the update and all the reads. Indexes and string pointers belong to the
    // current list, and another search in between would invalidate them. J_Camera_Open takes the
    // same lock.
    std::lock_guard lock(backend.device_list);
    arv_update_device_list();
    std::vector<DeviceEntry> found;
    const unsigned int count = arv_get_n_devices();
    for (unsigned int index = 0; index < count; ++index) {
        DeviceEntry entry;
        entry.id = Text(arv_get_device_id(index));
        // Cameras are opened and looked up by id, so a device without one could not be used and is
        // left out. The result can therefore be shorter than `count`.
        if (entry.id.empty()) continue;
        entry.mac = DashedMac(Text(arv_get_device_physical_id(index)));
        entry.model = Text(arv_get_device_model(index));
        entry.serial = Text(arv_get_device_serial_nbr(index));
        entry.vendor = Text(arv_get_device_vendor(index));
        entry.address = Text(arv_get_device_address(index));
        entry.protocol = Text(arv_get_device_protocol(index));
        found.push_back(std::move(entry));
    }
    return found;
}

// `known` tells an item without a value from an item that does not exist. The user name and subnet
// mask return empty text with `known` true, which the caller passes on as a success; an unlisted
// item sets it to false and becomes J_ERR_INVALID_PARAMETER.
std::string InfoItem(const DeviceEntry& entry, uint32_t item, bool& known) {
    known = true;
    switch (item) {
        case J_CAMERA_INFO_MANUFACTURER:
            return entry.vendor;
        case J_CAMERA_INFO_MODEL_NAME:
            return entry.model;
        case J_CAMERA_INFO_USER_NAME:
            // Aravis's device list keeps no user-defined name.
            return "";
        case J_CAMERA_INFO_MAC_ADDRESS:
            return entry.mac;
        case J_CAMERA_INFO_SERIAL_NUMBER:
            return entry.serial;
        case J_CAMERA_INFO_IP_ADDRESS:
            return entry.address;
        case J_CAMERA_INFO_SUBNET_MASK:
            // Not in Aravis's device list either.
            return "";
        case J_CAMERA_INFO_INTERFACE:
            // With the protocol "GigEVision" the text is "Aravis GigEVision".
            return "Aravis " + entry.protocol;
        default:
            known = false;
            return "";
    }
}

}  // namespace

extern "C" {

// Each call registers a separate Factory with its own device list, which
// J_Factory_UpdateCameraList fills. The private data argument is ignored.
J_EXPORT J_Status J_CALL J_Factory_Open(const char* /*private_data*/, J_FactoryHandle* factory) {
    return Guarded("J_Factory_Open", [&](Backend& backend) -> J_Status {
        if (factory == nullptr) return J_ERR_INVALID_PARAMETER;
        *factory = HandleOf<J_FactoryHandle>(backend.factories.Add(std::make_shared<Factory>()));
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Factory_Close(J_FactoryHandle factory) {
    return Guarded("J_Factory_Close", [&](Backend& backend) -> J_Status {
        const auto found = backend.factories.Find(IdOf(factory));
        if (!found) return J_ERR_INVALID_HANDLE;
        // A factory whose count of open cameras is above zero keeps its handle, and the caller can
        // try again after closing them.
        if (found->open_cameras.load() > 0) {
            tvn::platform::LogPlain(tvn::aravis::texts::kFactoryCloseRefused);
            return J_ERR_WRONG_STATE;
        }
        backend.factories.Remove(IdOf(factory));
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Factory_EnableForceIp(J_FactoryHandle factory, uint32_t /*enable*/) {
    // Aravis 0.8 sends no FORCEIP command: a camera outside the host's subnet is found by the
    // search but cannot be opened until its address is set (arv-tool-0.8 or the camera's own
    // tool).
    return Guarded("J_Factory_EnableForceIp", [&](Backend& backend) -> J_Status {
        // Only the handle is judged: J_OK does not mean that anything was switched on.
        return backend.factories.Find(IdOf(factory)) ? J_OK : J_ERR_INVALID_HANDLE;
    });
}

// Searches for devices, reports whether the ids differ from this factory's previous list, and
// replaces that list. The other list calls read the stored result and do not search themselves.
J_EXPORT J_Status J_CALL J_Factory_UpdateCameraList(J_FactoryHandle factory, uint8_t* has_changed) {
    return Guarded("J_Factory_UpdateCameraList", [&](Backend& backend) -> J_Status {
        const auto found = backend.factories.Find(IdOf(factory));
        if (!found) return J_ERR_INVALID_HANDLE;
        if (has_changed == nullptr) return J_ERR_INVALID_PARAMETER;
        // The search runs before the factory's mutex is taken, so other calls can read the old
        // list meanwhile. SearchDevices has released the device list lock by then, so the two
        // locks are not held together.
        std::vector<DeviceEntry> devices = SearchDevices(backend);
        std::lock_guard lock(found->mutex);
        // The ids are compared in order and the lengths count too: going from A, B to B, A or to A
        // alone is a change. A camera that only got a new address is not reported, yet its new
        // entry is stored below.
        const bool same =
            std::equal(devices.begin(), devices.end(), found->listed.begin(), found->listed.end(),
                       [](const DeviceEntry& a, const DeviceEntry& b) { return a.id == b.id; });
        *has_changed = same ? 0 : 1;
        found->listed = std::move(devices);
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Factory_GetNumOfCameras(J_FactoryHandle factory, uint32_t* count) {
    return Guarded("J_Factory_GetNumOfCameras", [&](Backend& backend) -> J_Status {
        const auto found = backend.factories.Find(IdOf(factory));
        if (!found) return J_ERR_INVALID_HANDLE;
        if (count == nullptr) return J_ERR_INVALID_PARAMETER;
        std::lock_guard lock(found->mutex);
        *count = static_cast<uint32_t>(found->listed.size());
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Factory_GetCameraIDByIndex(J_FactoryHandle factory, int32_t index,
                                                      char* camera_id, uint32_t* size) {
    return Guarded("J_Factory_GetCameraIDByIndex", [&](Backend& backend) -> J_Status {
        const auto found = backend.factories.Find(IdOf(factory));
        if (!found) return J_ERR_INVALID_HANDLE;
        std::lock_guard lock(found->mutex);
        // The sign is tested before the cast, which would turn -1 into a huge unsigned number. An
        // empty list refuses every index.
        if (index < 0 || static_cast<size_t>(index) >= found->listed.size()) {
            return J_ERR_INVALID_PARAMETER;
        }
        // The id is copied out while the mutex is held, because an update can replace the list and
        // its strings.
        return CopyText(found->listed[static_cast<size_t>(index)].id, camera_id, size);
    });
}

J_EXPORT J_Status J_CALL J_Factory_GetCameraInfo(J_FactoryHandle factory, const char* camera_id,
                                                 uint32_t item, char* buffer, uint32_t* size) {
    return Guarded("J_Factory_GetCameraInfo", [&](Backend& backend) -> J_Status {
        const auto found = backend.factories.Find(IdOf(factory));
        if (!found) return J_ERR_INVALID_HANDLE;
        // Comparing a std::string with a null pointer is undefined, so null has to be refused
        // before the search below.
        if (camera_id == nullptr) return J_ERR_INVALID_PARAMETER;
        std::lock_guard lock(found->mutex);
        // The iterator points into `listed` and is valid only under the mutex. An id that is not
        // in the last stored list is an invalid parameter, even if the device is connected by now.
        const auto entry =
            std::find_if(found->listed.begin(), found->listed.end(),
                         [&](const DeviceEntry& listed) { return listed.id == camera_id; });
        if (entry == found->listed.end()) return J_ERR_INVALID_PARAMETER;
        bool known = false;
        const std::string text = InfoItem(*entry, item, known);
        if (!known) return J_ERR_INVALID_PARAMETER;
        return CopyText(text, buffer, size);
    });
}

}  // extern "C"
