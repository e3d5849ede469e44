#include "in_use_table.h"

#include <algorithm>

#include "camera/camera_holder_name.h"
#include "platform/holder_lock.h"
#include "platform/shared_memory.h"

namespace tvnhost {
namespace {

constexpr const char* kTableName = "ZENDRILUX_JAI_GIGE_FILEMAPPING_OBJCT";
constexpr std::size_t kObjectBytes = 512;
constexpr std::size_t kTextBytes = 361;  // the text and its terminating zero lie in these

}  // namespace

InUseTable InUseTable::Read() {
    InUseTable table;
    const auto memory = tvn::platform::SharedMemory::OpenExisting(kTableName);
    if (!memory) {
        table.text_ = std::string();  // nobody holds the table: no camera is in use
        return table;
    }
    const auto view = memory->Map(kObjectBytes);
    if (!view || view->size() < kTextBytes) return table;
    const auto* begin = reinterpret_cast<const char*>(view->data());
    table.text_ = std::string(begin, std::find(begin, begin + kTextBytes, '\0'));
    return table;
}

InUseTable::State InUseTable::StateOf(const std::string& mac_address) const {
    if (!text_ || mac_address.empty()) return State::kUnknown;
    // The grabber that holds a camera holds its lock; a mark whose lock nobody holds was left
    // by a process that ended, and the next grabber takes the camera.
    switch (tvn::platform::HolderLock::Query(tvn::camera::CameraHolderName(mac_address))) {
        case tvn::platform::HolderLock::State::kHeld:
            return State::kInUse;
        case tvn::platform::HolderLock::State::kFree:
            return State::kFree;
        case tvn::platform::HolderLock::State::kUnknown:
            break;
    }
    return text_->find(mac_address) != std::string::npos ? State::kInUse : State::kUnknown;
}

const char* StateName(InUseTable::State state) {
    switch (state) {
        case InUseTable::State::kFree:
            return "free";
        case InUseTable::State::kInUse:
            return "in use";
        case InUseTable::State::kUnknown:
            break;
    }
    return "unknown";
}

}  // namespace tvnhost
