#include "camera/in_use_table.h"

#include <algorithm>
#include <cstring>

#include "camera/camera_directory.h"
#include "camera/debug_log.h"

namespace tvn::camera {
namespace {

// The object's name is used as it stands: every process of the logon session shares it.
constexpr char kObjectName[] = "ZENDRILUX_JAI_GIGE_FILEMAPPING_OBJCT";
constexpr size_t kObjectSize = 512;
constexpr char kMutexName[] = "ZENDRILUX_JAI_GIGE_INUSE_MUTEX";

}  // namespace

InUseTable::Lock::Lock(InUseTable& table) {
    if (!table.mutex_) return;
    if (table.mutex_->Lock()) {
        held_ = table.mutex_.get();
    } else {
        LogPrefixed("Could not lock the camera-in-use table");
    }
}

InUseTable::Lock::~Lock() {
    if (held_ != nullptr) held_->Unlock();
}

InUseTable::InUseTable() : mutex_(platform::NamedMutex::Open(kMutexName)) {
    if (!mutex_) LogPrefixed("Could not open the lock of the camera-in-use table");
}

InUseTable::~InUseTable() = default;

bool InUseTable::Attach() {
    const Lock lock(*this);
    if (!mapping_) mapping_ = platform::SharedMemory::OpenExisting(kObjectName);
    if (mapping_) {
        ReadShared();
        return false;
    }
    mapping_ = platform::SharedMemory::Create(kObjectName, kObjectSize);
    if (!mapping_) throw "Failed to create Share memory.";
    // A process that does not take the lock may have created it in the meantime.
    if (!mapping_->created()) {
        ReadShared();
        return false;
    }
    WriteShared();
    return true;
}

bool InUseTable::IsInUse(const char* mac) {
    const Lock lock(*this);
    if (!ReadShared()) return true;
    return std::strstr(copy_, mac) != nullptr;
}

void InUseTable::SetInUse(const char* mac) {
    const Lock lock(*this);
    if (!ReadShared()) return;
    LogPrefixed("Before SetInUseCamera %s", copy_);
    // The text and its zero must stay within the shared bytes; a text that other processes
    // left without its zero there has no room at all.
    const auto length = static_cast<size_t>(std::find(copy_, copy_ + kSharedBytes, '\0') - copy_);
    const size_t added = std::strlen(mac);
    if (added >= kSharedBytes - length) {
        LogPrefixed("The camera-in-use table is full: %s is not marked", mac);
        return;
    }
    std::memcpy(copy_ + length, mac, added + 1);
    LogPrefixed("After SetInUseCamera %s", copy_);
    WriteShared();
}

void InUseTable::SetUnuse(const char* mac) {
    const Lock lock(*this);
    if (!ReadShared()) return;
    char* const found = std::strstr(copy_, mac);
    if (found == nullptr) return;
    LogPrefixed("Before SetUnuseCamera %s", copy_);
    const char* const rest = found + std::strlen(mac);
    std::memmove(found, rest, std::strlen(rest) + 1);
    LogPrefixed("After SetUnuseCamera %s", copy_);
    WriteShared();
}

bool InUseTable::ReadShared() {
    const auto view = mapping_ ? mapping_->Map(kObjectSize) : nullptr;
    if (!view) {
        LogPrefixed("Could not map the camera-in-use table");
        return false;
    }
    // The copy's last bytes stay zero: the text read always ends within the copy.
    std::memcpy(copy_, view->data(), kSharedBytes);
    return true;
}

void InUseTable::WriteShared() {
    const auto view = mapping_ ? mapping_->Map(kObjectSize) : nullptr;
    if (!view) {
        LogPrefixed("Could not map the camera-in-use table");
        return;
    }
    std::memcpy(view->data(), copy_, kSharedBytes);
}

}  // namespace tvn::camera

bool CameraDirectory::AttachInUseTable() {
    return in_use_table_.Attach();
}

bool CameraDirectory::IsCameraInUse(const char* mac) {
    return in_use_table_.IsInUse(mac);
}

void CameraDirectory::SetInUseCamera(const char* mac) {
    in_use_table_.SetInUse(mac);
}

void CameraDirectory::SetUnuseCamera(const char* mac) {
    in_use_table_.SetUnuse(mac);
}
