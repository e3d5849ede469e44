/*
 * Opens a camera through Aravis and hands out handles for the nodes of its GenICam tree. Open
 * turns a device away before a Camera is built around it, and the constructor then sets the tree's
 * checks and listens for lost control. FindFeature looks for the real node first and falls back to
 * a substitute; the handles go into the Backend's node table and are remembered here for the next
 * request. The gone flag is never cleared: a lost heartbeat or a timed-out request sets it, and
 * later requests and the destructor act on it. Node and handle methods rely on the caller holding
 * the camera's mutex, while the stream flag's methods lock it themselves and must not be called
 * with it held.
 */
#include "sdk/aravis/camera.h"

#include <algorithm>

#include "platform/debug_log.h"
#include "sdk/aravis/aravis_texts.h"
#include "sdk/aravis/late_release.h"

namespace tvn::aravis {

std::shared_ptr<Camera> Camera::Open(const std::string& camera_id, std::shared_ptr<Factory> factory,
                                     J_Status& status) {
    GErrorSlot error;
    GObjectPtr<ArvDevice> device(arv_open_device(camera_id.c_str(), error.out()));
    if (!device) {
        // Aravis opens a camera only once its GenICam description has been read and parsed.
        platform::LogFormatted(texts::kCameraNotOpened, camera_id.c_str(), error.message().c_str());
        // An ID that Aravis does not know is the caller's mistake; any other failure to open is
        // reported as a general error.
        status = error.NotFound() ? J_ERR_INVALID_PARAMETER : J_ERR_ERROR;
        return nullptr;
    }
    if (ARV_IS_GV_DEVICE(device.get()) &&
        !arv_gv_device_is_controller(ARV_GV_DEVICE(device.get()))) {
        // Aravis opens a camera that another host controls, and every write would be ignored
        // (or change the camera under that host's stream): it is not ours to open.
        platform::LogFormatted(texts::kCameraControlledElsewhere, camera_id.c_str());
        status = J_ERR_ACCESS_DENIED;
        return nullptr;
    }
    if (arv_device_get_genicam(device.get()) == nullptr) {
        platform::LogFormatted(texts::kNoGenICamDescription, camera_id.c_str());
        status = J_ERR_ERROR;
        return nullptr;
    }
    status = J_OK;
    return std::make_shared<Camera>(Key(), camera_id, std::move(factory), std::move(device));
}

Camera::Camera(Key /*key*/, std::string id, std::shared_ptr<Factory> factory,
               GObjectPtr<ArvDevice> device)
    : id_(std::move(id)), factory_(std::move(factory)), device_(std::move(device)) {
    genicam_ = arv_device_get_genicam(device_.get());
    // Writes outside a node's range or access are refused by Aravis itself, as the contract
    // asks.
    arv_gc_set_range_check_policy(genicam_, ARV_RANGE_CHECK_POLICY_ENABLE);
    arv_gc_set_access_check_policy(genicam_, ARV_ACCESS_CHECK_POLICY_ENABLE);
    // The handler ID stays 0 for other devices, which the destructor takes as nothing to
    // disconnect. The signal gets a bare pointer and does not keep the Camera alive.
    if (ARV_IS_GV_DEVICE(device_.get())) {
        control_lost_handler_ = g_signal_connect(device_.get(), "control-lost",
                                                 G_CALLBACK(&Camera::OnControlLost), this);
    }
    ++factory_->open_cameras;
}

Camera::~Camera() {
    if (control_lost_handler_ != 0)
        g_signal_handler_disconnect(device_.get(), control_lost_handler_);
    // release() empties device_, so the member's own destructor does not drop the same reference a
    // second time.
    if (gone()) ReleaseLater(device_.release());
    --factory_->open_cameras;
}

void Camera::OnControlLost(ArvGvDevice* /*device*/, gpointer camera) {
    // Called on Aravis's heartbeat thread.
    auto* const lost = static_cast<Camera*>(camera);
    platform::LogFormatted(texts::kControlLost, lost->id_.c_str());
    lost->MarkGone(texts::kControlLostReason);
}

void Camera::MarkGone(const std::string& why) {
    // exchange returns the old value, so when the heartbeat thread and a failing request meet
    // here, only the first one logs its reason.
    if (gone_.exchange(true)) return;
    platform::LogFormatted(texts::kCameraGone, id_.c_str(), why.c_str());
}

J_Status Camera::Failed(const std::string& what, const GErrorSlot& error) {
    // A time-out of "PayloadSize" gives the reason "PayloadSize timed out". Other errors leave the
    // camera in use.
    if (error.TimedOut()) MarkGone(what + texts::kTimedOutReason);
    return Report(what, error);
}

J_Status Camera::RefuseIfGone(const std::string& what) const {
    if (!gone()) return J_OK;
    platform::LogFormatted(texts::kRefusedCameraGone, what.c_str(), id_.c_str());
    return J_ERR_ERROR;
}

uintptr_t Camera::HandleFor(const std::shared_ptr<Camera>& self, ArvGcNode* node) {
    const auto known = handles_.find(node);
    if (known != handles_.end()) return known->second;
    auto ref = std::make_shared<NodeRef>();
    // The reference shares ownership of the camera, and so keeps alive the device whose tree owns
    // the bare node pointer.
    ref->camera = self;
    ref->node = node;
    const uintptr_t handle = Backend::Instance().nodes.Add(std::move(ref));
    handles_.emplace(node, handle);
    return handle;
}

ArvGcNode* Camera::Feature(const char* name) const {
    ArvGcNode* found = arv_gc_get_node(genicam_, name);
    // Only features are addressed by name: a GenICam tree also holds registers, ports and
    // formulas.
    return found != nullptr && ARV_IS_GC_FEATURE_NODE(found) ? found : nullptr;
}

uintptr_t Camera::FindFeature(const std::shared_ptr<Camera>& self, const std::string& name) {
    if (ArvGcNode* found = Feature(name.c_str())) return HandleFor(self, found);
    if (name == "Line0Status" || name == "Line1Status") return LineStatusStandIn(self, name);
    // A camera of the standard naming has ExposureTime (microseconds) where others have
    // ExposureTimeAbs.
    if (name == "ExposureTimeAbs") {
        // This is the handle of ExposureTime itself, so asking for either name gives the same one.
        if (ArvGcNode* exposure = Feature("ExposureTime"); exposure && ARV_IS_GC_FLOAT(exposure)) {
            return HandleFor(self, exposure);
        }
    }
    return 0;
}

std::vector<std::string> Camera::InputLines(ArvGcNode* selector) {
    std::vector<std::string> entries;
    for (const GSList* item = arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(selector));
         item != nullptr; item = item->next) {
        const char* entry = arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(item->data));
        if (entry != nullptr) entries.emplace_back(entry);
    }
    ArvGcNode* mode = Feature("LineMode");
    // Without a LineMode to read, inputs cannot be told from outputs; for a camera that is gone,
    // each selection could wait out a time-out.
    if (mode == nullptr || !ARV_IS_GC_ENUMERATION(mode) || gone()) return entries;
    // The lines whose LineMode reads Input, each selected in turn; the camera's own choice of
    // line is put back.
    auto* const lines = ARV_GC_ENUMERATION(selector);
    GErrorSlot error;
    const char* current = arv_gc_enumeration_get_string_value(lines, error.out());
    // Empty when the current choice could not be read; nothing is put back then.
    const std::string own = current != nullptr ? current : "";
    std::vector<std::string> inputs;
    // With Line0 and Line1 reading Output and Line2 and Line3 reading Input, the result is Line2,
    // Line3, in the order of the entries.
    for (const std::string& entry : entries) {
        arv_gc_enumeration_set_string_value(lines, entry.c_str(), error.out());
        // The selector still points at an earlier line here, so LineMode would describe the wrong
        // one.
        if (error.failed()) continue;
        const char* line_mode =
            arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(mode), error.out());
        if (!error.failed() && line_mode != nullptr && std::string(line_mode) == "Input") {
            inputs.push_back(entry);
        }
    }
    if (!own.empty()) arv_gc_enumeration_set_string_value(lines, own.c_str(), error.out());
    return inputs;
}

uintptr_t Camera::LineStatusStandIn(const std::shared_ptr<Camera>& self, const std::string& name) {
    const auto known = stand_ins_.find(name);
    if (known != stand_ins_.end()) return known->second;
    ArvGcNode* selector = Feature("LineSelector");
    ArvGcNode* status = Feature("LineStatus");
    if (selector == nullptr || status == nullptr || !ARV_IS_GC_ENUMERATION(selector)) return 0;
    // The entry of the same name (Line0, Line1), else the camera's first or second input line.
    const std::string wanted = name.substr(0, 5);
    const std::vector<std::string> lines = InputLines(selector);
    std::string selected;
    // With the inputs Line2 and Line3, Line0Status takes Line2 and Line1Status takes Line3. With
    // Line2 alone, Line1Status finds no second input and the result is 0.
    if (std::find(lines.begin(), lines.end(), wanted) != lines.end()) {
        selected = wanted;
    } else if (const size_t position = name == "Line0Status" ? 0 : 1; position < lines.size()) {
        selected = lines[position];
    }
    if (selected.empty()) return 0;
    auto ref = std::make_shared<NodeRef>();
    ref->camera = self;
    ref->node = status;
    ref->selector = selector;
    ref->selected = selected;
    ref->name = name;
    const uintptr_t handle = Backend::Instance().nodes.Add(std::move(ref));
    stand_ins_.emplace(name, handle);
    return handle;
}

std::vector<ArvGcNode*> Camera::Children(ArvGcNode* category) const {
    std::vector<ArvGcNode*> children;
    if (!ARV_IS_GC_CATEGORY(category)) return children;
    for (const GSList* item = arv_gc_category_get_features(ARV_GC_CATEGORY(category));
         item != nullptr; item = item->next) {
        // The category lists its features by name, so each is looked up in the tree.
        ArvGcNode* child = arv_gc_get_node(genicam_, static_cast<const char*>(item->data));
        if (child != nullptr) children.push_back(child);
    }
    return children;
}

bool Camera::AttachStream() {
    std::lock_guard lock(mutex_);
    // Tested and set under one lock, so that of two streams attaching at once only one gets true.
    if (has_stream_) return false;
    has_stream_ = true;
    return true;
}

void Camera::DetachStream() {
    std::lock_guard lock(mutex_);
    has_stream_ = false;
}

bool Camera::HasStream() const {
    std::lock_guard lock(mutex_);
    return has_stream_;
}

}  // namespace tvn::aravis
