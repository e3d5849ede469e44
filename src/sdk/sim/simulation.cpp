#include "sdk/sim/simulation.h"

#include "platform/current_process.h"
#include "platform/debug_log.h"
#include "platform/outside_file.h"
#include "sdk/sim/camera_state.h"
#include "sdk/sim/sim_texts.h"
#include "sdk/sim/stream.h"

namespace tvn::sim {
namespace {

constexpr const char* kCamerasVariable = "TVN_SIM_CAMERAS";
// A camera description is a few kilobytes; nothing bigger is read (a device, a runaway file).
constexpr std::size_t kMaxCamerasFileBytes = std::size_t{4} * 1024 * 1024;

std::optional<std::string> CamerasFile() {
    std::optional<std::string> file = platform::GetEnvironment(kCamerasVariable);
    // A variable set to empty text counts as unset, so going from one to the other causes no
    // reload.
    if (file && file->empty()) file.reset();
    return file;
}

// The world a description gives, or, when it is faulty, a world without cameras and one debug
// message that names the description, the place and the fault.
std::shared_ptr<const World> Build(const std::string& text, const std::string& source,
                                   J_Status& status) {
    std::string fault;
    std::shared_ptr<const World> world = ParseWorld(text, fault);
    if (world) {
        status = J_OK;
        return world;
    }
    platform::LogFormatted(texts::kDescriptionRefused, source.c_str(), fault.c_str());
    status = J_ERR_INVALID_PARAMETER;
    return std::make_shared<World>();
}

std::shared_ptr<const World> BuildFromFile(const std::string& path, J_Status& status) {
    const platform::OutsideFile file = platform::ReadOutsideFile(path, kMaxCamerasFileBytes);
    if (file.result != platform::OutsideFile::Result::kRead) {
        platform::LogFormatted(
            texts::kCameraFileRefused, path.c_str(),
            platform::DescribeOutsideFileResult(file.result, kMaxCamerasFileBytes).c_str());
        status = J_ERR_INVALID_PARAMETER;
        return std::make_shared<World>();
    }
    return Build(file.content, "camera file '" + path + "'", status);
}

}  // namespace

Simulation& Simulation::Instance() {
    // Never destroyed: a stream that is still acquiring when the process ends (its caller never
    // managed to stop it) keeps its thread, which Windows has already ended by then, and waiting
    // for that thread from a static destructor would hold the process's exit for ever.
    static Simulation* const simulation = new Simulation;
    return *simulation;
}

std::shared_ptr<const World> Simulation::WorldFromEnvironment(
    const std::optional<std::string>& file) {
    if (!file) return BuiltinWorld();
    // Nobody receives this status: a faulty file shows as a debug message and an empty world, not
    // as a return to the built-in cameras.
    J_Status status = J_OK;
    return BuildFromFile(*file, status);
}

// Needs world_mutex_ held. Loading and resetting call it too before they replace the world:
// otherwise the next world() would find initialized_ false and build the environment's world over
// the loaded one.
void Simulation::EnsureWorldLocked() {
    if (initialized_) return;
    environment_ = CamerasFile();
    world_ = WorldFromEnvironment(environment_);
    initialized_ = true;
}

std::shared_ptr<const World> Simulation::world() {
    std::lock_guard lock(world_mutex_);
    EnsureWorldLocked();
    return world_;
}

void Simulation::Replace(std::shared_ptr<const World> world) {
    // The old world is released first. Only then do its cameras expire, unless something open
    // still holds them, and the sweep below can find their handles.
    world_ = std::move(world);
    // Node handles of cameras that are gone for good are dropped.
    nodes_.RemoveIf([](const NodeRef& node) { return node.camera.expired(); });
}

void Simulation::ReloadIfEnvironmentChanged() {
    std::lock_guard lock(world_mutex_);
    if (!initialized_) {
        EnsureWorldLocked();
        return;
    }
    std::optional<std::string> file = CamerasFile();
    // Compares the path with the one last read, so a world loaded by LoadJson stays until the
    // variable changes, and new content under the same path is not noticed.
    if (file == environment_) return;
    environment_ = std::move(file);
    Replace(WorldFromEnvironment(environment_));
}

J_Status Simulation::LoadJson(const std::string& text, const std::string& source) {
    std::lock_guard lock(world_mutex_);
    EnsureWorldLocked();
    J_Status status = J_OK;
    Replace(Build(text, source, status));
    return status;
}

J_Status Simulation::LoadFile(const std::string& path) {
    std::lock_guard lock(world_mutex_);
    EnsureWorldLocked();
    J_Status status = J_OK;
    Replace(BuildFromFile(path, status));
    return status;
}

void Simulation::Reset() {
    {
        // This lock ends before WakeStreams takes the lock of each stream, so the two are not held
        // together here.
        std::lock_guard lock(world_mutex_);
        EnsureWorldLocked();
        Replace(BuiltinWorld());
    }
    calls_.ClearRules();
    calls_.ResetCounts();
    delivery_.Reset();
    WakeStreams();
}

J_NodeHandle Simulation::NodeHandle(const std::shared_ptr<CameraState>& camera, int index) {
    std::lock_guard lock(node_mutex_);
    // Slot 0 means no handle yet. Test and fill happen under one lock, so two threads asking for
    // the same node cannot create two handles.
    uintptr_t& slot = camera->node_handle_slots()[static_cast<size_t>(index)];
    if (slot == 0) slot = nodes_.Add(std::make_shared<NodeRef>(NodeRef{camera, index}));
    return HandleOf<J_NodeHandle>(slot);
}

Simulation::ResolvedNode Simulation::ResolveNode(J_NodeHandle handle) const {
    const std::shared_ptr<NodeRef> node = nodes_.Find(IdOf(handle));
    if (!node) return {};
    std::shared_ptr<CameraState> camera = node->camera.lock();
    // A closed camera that is still part of the world is alive, so the weak pointer alone does not
    // show that it is open.
    if (!camera || camera->open_count.load() <= 0) return {};
    return {std::move(camera), node->index};
}

void Simulation::WakeStreams() const {
    for (const auto& stream : streams.All()) stream->Wake();
}

}  // namespace tvn::sim
