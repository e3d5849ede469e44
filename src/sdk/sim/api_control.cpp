// The control interface of the simulated camera SDK.

#include <functional>

#include "sdk/common/value_out.h"
#include "sdk/sim/camera_state.h"
#include "sdk/sim/sim_control.h"
#include "sdk/sim/simulation.h"

using tvn::sim::CameraState;
using tvn::sim::NodeKind;
using tvn::sim::Simulation;

namespace {

// At 100 frames per second the frame numbers run from 0 to 99; a rate of 101 would need a frame
// 100, which has three digits.
constexpr uint32_t kMaxTimeCodeRate = 100;  // frames must fit two decimal digits
// The limit itself is still accepted by TvnSim_SetPacedRate.
constexpr double kMaxPacedRate = 1'000'000.0;

// Runs one control call against the single Simulation and turns whatever is thrown, also by
// Instance() itself, into J_ERR_ERROR, so no exception crosses the C interface. The body runs
// before Control returns, which is why the lambdas may capture the caller's arguments by
// reference.
template <typename Body>
J_Status Control(Body&& body) noexcept {
    try {
        return body(Simulation::Instance());
    } catch (...) {
        return J_ERR_ERROR;
    }
}

// Null and "" count as the same thing, so a C caller can leave out an optional name either way.
bool Empty(const char* text) {
    return text == nullptr || *text == '\0';
}

// Runs `apply(camera)` for the camera listed under `camera_id`, or for every camera when none
// is named. The result is the first failure, or J_OK.
J_Status ForCameras(Simulation& sim, const char* camera_id,
                    const std::function<J_Status(CameraState&)>& apply) {
    // The world is fetched once and used for the whole call, so the lookup and the loop work on
    // the same set of cameras.
    const auto world = sim.world();
    if (!Empty(camera_id)) {
        const auto camera = world->FindById(camera_id);
        return camera ? apply(*camera) : J_ERR_INVALID_PARAMETER;
    }
    // The loop does not stop at a failure. If the second of three cameras reports
    // J_ERR_NODE_NOT_FOUND, the third is still changed and that status is returned at the end. A
    // failure therefore does not mean that nothing was changed, and a world without cameras gives
    // J_OK.
    J_Status result = J_OK;
    for (const auto& camera : world->cameras) {
        const J_Status status = apply(*camera);
        // Only the first failure is kept; later ones do not replace it.
        if (result == J_OK) result = status;
    }
    return result;
}

// Looks the node up by name in each camera separately, because an index found in one camera need
// not fit another. When no camera is named, one that lacks the node makes the result
// J_ERR_NODE_NOT_FOUND although the others were still handled.
J_Status ForNode(Simulation& sim, const char* camera_id, const char* node,
                 const std::function<J_Status(CameraState&, int)>& apply) {
    if (node == nullptr) return J_ERR_INVALID_PARAMETER;
    return ForCameras(sim, camera_id, [&](CameraState& camera) -> J_Status {
        const int index = camera.Find(node);
        return index < 0 ? J_ERR_NODE_NOT_FOUND : apply(camera, index);
    });
}

// Read-back needs exactly one camera.
J_Status ReadNode(Simulation& sim, const char* camera_id, const char* node,
                  const std::function<J_Status(CameraState&, int)>& read) {
    // Without a name, ForCameras would visit every camera and each one would write to the same
    // output, leaving the value of whichever came last.
    if (Empty(camera_id)) return J_ERR_INVALID_PARAMETER;
    return ForNode(sim, camera_id, node, read);
}

}  // namespace

extern "C" {

TVN_SIM_EXPORT J_Status TvnSim_LoadWorldJson(const char* json_text) {
    return Control([&](Simulation& sim) -> J_Status {
        // Only null is refused here; an empty text goes on to LoadJson, whose status is the
        // answer.
        if (json_text == nullptr) return J_ERR_INVALID_PARAMETER;
        return sim.LoadJson(json_text, "camera JSON text");
    });
}

TVN_SIM_EXPORT J_Status TvnSim_LoadWorldFile(const char* path) {
    return Control([&](Simulation& sim) -> J_Status {
        // An empty path is refused like a null one, before the loader is asked to open it.
        if (Empty(path)) return J_ERR_INVALID_PARAMETER;
        return sim.LoadFile(path);
    });
}

TVN_SIM_EXPORT J_Status TvnSim_ResetWorld(void) {
    return Control([](Simulation& sim) -> J_Status {
        sim.Reset();
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetNodeInt(const char* camera_id, const char* node, int64_t value) {
    return Control([&](Simulation& sim) -> J_Status {
        return ForNode(sim, camera_id, node, [&](CameraState& camera, int index) -> J_Status {
            // A float node takes the integer as a double; other kinds go to SetInt, which answers
            // for those it cannot set. Doubles hold whole numbers exactly only up to 2^53, so
            // 9007199254740993 reaches a float node as 9007199254740992.
            return camera.Shape(index).kind == NodeKind::kFloat
                       ? camera.SetDouble(index, static_cast<double>(value), true)
                       : camera.SetInt(index, value, true);
        });
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetNodeDouble(const char* camera_id, const char* node,
                                             double value) {
    return Control([&](Simulation& sim) -> J_Status {
        return ForNode(sim, camera_id, node, [&](CameraState& camera, int index) -> J_Status {
            // There is no switch on the node kind here, unlike in TvnSim_SetNodeInt, so
            // SetDouble's status tells whether the node took the value.
            return camera.SetDouble(index, value, true);
        });
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetNodeString(const char* camera_id, const char* node,
                                             const char* value) {
    return Control([&](Simulation& sim) -> J_Status {
        // Null is refused before a camera is touched, while an empty string is passed on as a
        // value.
        if (value == nullptr) return J_ERR_INVALID_PARAMETER;
        return ForNode(sim, camera_id, node, [&](CameraState& camera, int index) -> J_Status {
            return camera.SetText(index, value, true);
        });
    });
}

TVN_SIM_EXPORT J_Status TvnSim_GetNodeInt(const char* camera_id, const char* node, int64_t* value) {
    return Control([&](Simulation& sim) -> J_Status {
        // The lambda below binds *value to a reference, so null has to be ruled out first.
        if (value == nullptr) return J_ERR_INVALID_PARAMETER;
        return ReadNode(sim, camera_id, node, [&](CameraState& camera, int index) -> J_Status {
            return camera.GetInt(index, *value, true);
        });
    });
}

TVN_SIM_EXPORT J_Status TvnSim_GetNodeDouble(const char* camera_id, const char* node,
                                             double* value) {
    return Control([&](Simulation& sim) -> J_Status {
        if (value == nullptr) return J_ERR_INVALID_PARAMETER;
        return ReadNode(sim, camera_id, node, [&](CameraState& camera, int index) -> J_Status {
            return camera.GetDouble(index, *value, true);
        });
    });
}

TVN_SIM_EXPORT J_Status TvnSim_GetNodeString(const char* camera_id, const char* node, char* buffer,
                                             uint32_t* size) {
    return Control([&](Simulation& sim) -> J_Status {
        return ReadNode(sim, camera_id, node, [&](CameraState& camera, int index) -> J_Status {
            std::string text;
            // The text is read completely before anything is copied out, so a failed read leaves
            // the caller's buffer and size untouched.
            if (J_Status s = camera.GetText(index, text, true)) return s;
            // Neither `buffer` nor `size` is checked in this function; CopyText receives them as
            // given and its status is returned.
            return tvn::sdk::CopyText(text, buffer, size);
        });
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetAccessMode(const char* camera_id, const char* node,
                                             uint32_t access_mode) {
    return Control([&](Simulation& sim) -> J_Status {
        return ForNode(sim, camera_id, node, [&](CameraState& camera, int index) -> J_Status {
            // The mode is passed on as a plain number without a range check here.
            return camera.SetAccess(index, access_mode);
        });
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetEntryAccessMode(const char* camera_id, const char* node,
                                                  const char* entry, uint32_t access_mode) {
    return Control([&](Simulation& sim) -> J_Status {
        // The entry is checked once, ahead of the loop over the cameras, so a null one changes
        // none of them.
        if (entry == nullptr) return J_ERR_INVALID_PARAMETER;
        return ForNode(sim, camera_id, node, [&](CameraState& camera, int index) -> J_Status {
            return camera.SetEntryAccess(index, entry, access_mode);
        });
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetLinePattern(const char* camera_id, const char* node,
                                              const char* pattern, uint32_t step_ms) {
    return Control([&](Simulation& sim) -> J_Status {
        // Null is refused, but an empty pattern is left for SetPattern to judge.
        if (pattern == nullptr) return J_ERR_INVALID_PARAMETER;
        return ForNode(sim, camera_id, node, [&](CameraState& camera, int index) -> J_Status {
            return camera.SetPattern(index, pattern, step_ms);
        });
    });
}

TVN_SIM_EXPORT J_Status TvnSim_InjectFailure(const char* function, J_Status status, int32_t count,
                                             const char* camera_id, const char* node) {
    return Control([&](Simulation& sim) -> J_Status {
        // Callers of Inject read J_OK as "no failure", so a rule carrying it could have no effect.
        // A count of 0 is refused too, while negative counts are passed on to AddRule.
        if (function == nullptr || status == J_OK || count == 0) return J_ERR_INVALID_PARAMETER;
        // A name that matches no function is reported at once instead of being stored as a rule.
        const auto target = tvn::sim::FunctionByName(function);
        if (!target) return J_ERR_INVALID_PARAMETER;
        // Empty names become nullopt rather than empty strings, so the rule is not tied to a
        // camera or node called "". With camera_id null and node "Gain", the rule carries the node
        // name alone.
        sim.calls().AddRule(*target, status, count,
                            Empty(camera_id) ? std::nullopt : std::optional<std::string>(camera_id),
                            Empty(node) ? std::nullopt : std::optional<std::string>(node));
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_ClearFailures(void) {
    return Control([](Simulation& sim) -> J_Status {
        sim.calls().ClearRules();
        return J_OK;
    });
}

TVN_SIM_EXPORT uint64_t TvnSim_GetCallCount(const char* function) {
    // This function returns a number, not a J_Status, so it cannot use Control and catches
    // exceptions itself.
    try {
        // A null or unknown name gives 0, the same answer as for a known function that has no
        // recorded calls.
        const auto target = function == nullptr ? std::nullopt : tvn::sim::FunctionByName(function);
        return target ? Simulation::Instance().calls().Calls(*target) : 0;
    } catch (...) {
        return 0;
    }
}

TVN_SIM_EXPORT J_Status TvnSim_ResetCallCounts(void) {
    return Control([](Simulation& sim) -> J_Status {
        sim.calls().ResetCounts();
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_GetOpenHandles(uint32_t kind, uint64_t* count) {
    return Control([&](Simulation& sim) -> J_Status {
        if (count == nullptr) return J_ERR_INVALID_PARAMETER;
        // The sizes are those of the handle tables, so an object counts from the moment its handle
        // is added until it is removed. An unknown kind leaves *count unwritten.
        switch (kind) {
            case TVN_SIM_FACTORIES:
                *count = sim.factories.Size();
                return J_OK;
            case TVN_SIM_CAMERAS:
                *count = sim.cameras.Size();
                return J_OK;
            case TVN_SIM_STREAMS:
                *count = sim.streams.Size();
                return J_OK;
            case TVN_SIM_EVENTS:
                *count = sim.conditions.Size();
                return J_OK;
            default:
                return J_ERR_INVALID_PARAMETER;
        }
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SwapNextTwo(void) {
    return Control([](Simulation& sim) -> J_Status {
        // The flag is set before the streams are woken so that they find it when they look. The
        // delivery settings are one shared object, so this and the following switches are not tied
        // to a camera.
        sim.delivery().swap_pending = true;
        sim.WakeStreams();
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_PauseDelivery(void) {
    return Control([](Simulation& sim) -> J_Status {
        // Step credits are left as they are, so credits already granted by TvnSim_StepFrames are
        // not taken back by pausing.
        sim.delivery().paused = true;
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_ResumeDelivery(void) {
    return Control([](Simulation& sim) -> J_Status {
        sim.delivery().paused = false;
        // Leftover credits are dropped, so the next pause does not begin with steps granted during
        // this one. Both values are in place before the streams are woken.
        sim.delivery().step_credits = 0;
        sim.WakeStreams();
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_StepFrames(uint32_t count) {
    return Control([&](Simulation& sim) -> J_Status {
        // Credits add up: steps of 2 and then 3 grant 5 in total. Whether delivery is paused is
        // not checked, so credits can also be granted before a pause.
        sim.delivery().step_credits += count;
        sim.WakeStreams();
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetFreeRun(int32_t enabled) {
    return Control([&](Simulation& sim) -> J_Status {
        // Any nonzero value switches it on, negative ones included.
        sim.delivery().free_run = enabled != 0;
        sim.WakeStreams();
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetPacedRate(double frames_per_second) {
    return Control([&](Simulation& sim) -> J_Status {
        // The negated comparison also refuses NaN, for which every ordering test is false; writing
        // it as `frames_per_second < 0.0` would let NaN through. Infinity fails the second test,
        // and 0 is accepted.
        if (!(frames_per_second >= 0.0) || frames_per_second > kMaxPacedRate) {
            return J_ERR_INVALID_PARAMETER;
        }
        // The streams are not woken by this call, unlike after a change of the free-run switch.
        sim.delivery().paced_rate = frames_per_second;
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_GetAcquisitionCpuSeconds(double* seconds) {
    return Control([&](Simulation& sim) -> J_Status {
        // The figure is a single total kept with the shared delivery settings, not one per camera.
        if (seconds == nullptr) return J_ERR_INVALID_PARAMETER;
        *seconds = sim.delivery().acquisition_cpu_seconds.load();
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetMinimalFill(int32_t enabled) {
    return Control([&](Simulation& sim) -> J_Status {
        sim.delivery().minimal_fill = enabled != 0;
        return J_OK;
    });
}

TVN_SIM_EXPORT J_Status TvnSim_SetTimeCode(const char* camera_id, uint32_t frames_per_second) {
    return Control([&](Simulation& sim) -> J_Status {
        // The rate is checked before the loop, so a bad one changes no camera. Zero passes.
        if (frames_per_second > kMaxTimeCodeRate) return J_ERR_INVALID_PARAMETER;
        // The lambda cannot fail by status, so J_ERR_INVALID_PARAMETER from here means that the
        // named camera was not found.
        return ForCameras(sim, camera_id, [&](CameraState& camera) -> J_Status {
            camera.SetTimeCodeRate(frames_per_second);
            return J_OK;
        });
    });
}

}  // extern "C"
