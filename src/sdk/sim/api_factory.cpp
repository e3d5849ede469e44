// The factory functions of the camera SDK contract.

#include "platform/debug_log.h"
#include "sdk/common/value_out.h"
#include "sdk/sim/api_guard.h"
#include "sdk/sim/camera_state.h"
#include "sdk/sim/sim_texts.h"

using tvn::sdk::HandleOf;
using tvn::sdk::IdOf;
using tvn::sim::Factory;
using tvn::sim::Function;
using tvn::sim::Guarded;
using tvn::sim::Simulation;

extern "C" {

// Each successful call adds a separate Factory, so the camera list and the count of open cameras
// are kept per handle. The private data is ignored.
J_EXPORT J_Status J_CALL J_Factory_Open(const char* /*private_data*/, J_FactoryHandle* factory) {
    return Guarded(Function::kFactoryOpen, [&](Simulation& sim) -> J_Status {
        if (J_Status s = sim.calls().Inject(Function::kFactoryOpen, nullptr, {}, {})) return s;
        if (factory == nullptr) return J_ERR_INVALID_PARAMETER;
        // Reached only when neither an injected failure nor a null out pointer has ended the call,
        // and done before the new factory enters the table.
        sim.ReloadIfEnvironmentChanged();
        *factory = HandleOf<J_FactoryHandle>(sim.factories.Add(std::make_shared<Factory>()));
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Factory_Close(J_FactoryHandle factory) {
    return Guarded(Function::kFactoryClose, [&](Simulation& sim) -> J_Status {
        const auto found = sim.factories.Find(IdOf(factory));
        if (!found) return J_ERR_INVALID_HANDLE;
        if (J_Status s = sim.calls().Inject(Function::kFactoryClose, nullptr, {}, {})) return s;
        // J_Camera_Open raises this count and J_Camera_Close lowers it. With two cameras open
        // through this factory, both must be closed before the factory can be; a refused close
        // leaves the handle usable.
        if (found->open_cameras.load() > 0) {
            tvn::platform::LogPlain(tvn::sim::texts::kFactoryCloseRefused);
            return J_ERR_WRONG_STATE;
        }
        sim.factories.Remove(IdOf(factory));
        return J_OK;
    });
}

// The enable value is ignored: a valid handle gives J_OK unless a failure rule applies.
J_EXPORT J_Status J_CALL J_Factory_EnableForceIp(J_FactoryHandle factory, uint32_t /*enable*/) {
    return Guarded(Function::kFactoryEnableForceIp, [&](Simulation& sim) -> J_Status {
        if (!sim.factories.Find(IdOf(factory))) return J_ERR_INVALID_HANDLE;
        return sim.calls().Inject(Function::kFactoryEnableForceIp, nullptr, {}, {});
    });
}

J_EXPORT J_Status J_CALL J_Factory_UpdateCameraList(J_FactoryHandle factory, uint8_t* has_changed) {
    return Guarded(Function::kFactoryUpdateCameraList, [&](Simulation& sim) -> J_Status {
        const auto found = sim.factories.Find(IdOf(factory));
        if (!found) return J_ERR_INVALID_HANDLE;
        if (J_Status s = sim.calls().Inject(Function::kFactoryUpdateCameraList, nullptr, {}, {})) {
            return s;
        }
        if (has_changed == nullptr) return J_ERR_INVALID_PARAMETER;
        // Fetched before the factory's mutex is taken, so the lock covers only the comparison and
        // the swap of the list.
        std::vector<std::string> ids = sim.world()->ListedIds();
        // One lock spans both steps, so concurrent searches each compare with the list the
        // previous one stored. The comparison is by position: the same two IDs in swapped order
        // count as a change.
        std::lock_guard lock(found->mutex);
        *has_changed = ids != found->listed ? 1 : 0;
        found->listed = std::move(ids);
        return J_OK;
    });
}

// Reports the list stored by the last J_Factory_UpdateCameraList on this handle and does not
// search again, so the count matches the positions that J_Factory_GetCameraIDByIndex accepts until
// the next update.
J_EXPORT J_Status J_CALL J_Factory_GetNumOfCameras(J_FactoryHandle factory, uint32_t* count) {
    return Guarded(Function::kFactoryGetNumOfCameras, [&](Simulation& sim) -> J_Status {
        const auto found = sim.factories.Find(IdOf(factory));
        if (!found) return J_ERR_INVALID_HANDLE;
        if (J_Status s = sim.calls().Inject(Function::kFactoryGetNumOfCameras, nullptr, {}, {})) {
            return s;
        }
        if (count == nullptr) return J_ERR_INVALID_PARAMETER;
        std::lock_guard lock(found->mutex);
        *count = static_cast<uint32_t>(found->listed.size());
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Factory_GetCameraIDByIndex(J_FactoryHandle factory, int32_t index,
                                                      char* camera_id, uint32_t* size) {
    return Guarded(Function::kFactoryGetCameraIDByIndex, [&](Simulation& sim) -> J_Status {
        const auto found = sim.factories.Find(IdOf(factory));
        if (!found) return J_ERR_INVALID_HANDLE;
        std::string id;
        {
            // The ID is copied out under the lock, because an update on another thread may replace
            // the list; the lookup and Inject then run without the mutex.
            std::lock_guard lock(found->mutex);
            // With two cameras listed, 0 and 1 are accepted, while -1 and 2 leave `id` empty,
            // which is reported as a parameter error further down.
            if (index >= 0 && static_cast<size_t>(index) < found->listed.size()) {
                id = found->listed[static_cast<size_t>(index)];
            }
        }
        // The camera is needed only for matching failure rules. An ID that is still listed is
        // handed out even when this lookup finds nothing.
        const auto camera = id.empty() ? nullptr : sim.world()->FindById(id);
        if (J_Status s =
                sim.calls().Inject(Function::kFactoryGetCameraIDByIndex, camera.get(), id, {})) {
            return s;
        }
        if (id.empty()) return J_ERR_INVALID_PARAMETER;
        // A 12-character ID needs a size of 13. With a size of 5 the caller gets four characters,
        // a zero, and 13 as the size needed.
        return tvn::sdk::CopyText(id, camera_id, size);
    });
}

J_EXPORT J_Status J_CALL J_Factory_GetCameraInfo(J_FactoryHandle factory, const char* camera_id,
                                                 uint32_t item, char* buffer, uint32_t* size) {
    return Guarded(Function::kFactoryGetCameraInfo, [&](Simulation& sim) -> J_Status {
        if (!sim.factories.Find(IdOf(factory))) return J_ERR_INVALID_HANDLE;
        if (camera_id == nullptr) return J_ERR_INVALID_PARAMETER;
        // Looks in the simulated world and not in the factory's stored list, so information can be
        // read without a prior J_Factory_UpdateCameraList.
        const auto camera = sim.world()->FindById(camera_id);
        if (J_Status s =
                sim.calls().Inject(Function::kFactoryGetCameraInfo, camera.get(), camera_id, {})) {
            return s;
        }
        if (!camera) return J_ERR_INVALID_PARAMETER;
        std::string text;
        // The interface belongs to the ID and not to the camera, which can have several IDs, so it
        // is picked by the ID the caller used; the other items come from InfoText.
        if (item == J_CAMERA_INFO_INTERFACE) {
            for (const auto& id : camera->identity().ids) {
                if (id.id == camera_id) text = id.interface_name;
            }
        } else if (!camera->InfoText(item, text)) {
            return J_ERR_INVALID_PARAMETER;
        }
        // A null buffer with a size of 0 serves as a size query: it returns J_ERR_BUFFER_TOO_SMALL
        // and sets the size needed.
        return tvn::sdk::CopyText(text, buffer, size);
    });
}

}  // extern "C"
