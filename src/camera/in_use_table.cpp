#include "camera/in_use_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "camera/camera_holder_name.h"
#include "camera/camera_texts.h"
#include "platform/debug_log.h"

namespace tvn::camera {

using platform::LogPrefixed;

namespace {

constexpr size_t kObjectSize = 512;

}  // namespace

InUseTable::Lock::Lock(InUseTable& table) : threads_(table.threads_) {
    if (!table.mutex_) return;
    if (table.mutex_->Lock()) {
        held_ = table.mutex_.get();
    } else {
        LogPrefixed(texts::kInUseTableNotLocked);
    }
}

InUseTable::Lock::~Lock() {
    if (held_ != nullptr) held_->Unlock();
}

InUseTable::InUseTable() : mutex_(platform::NamedMutex::Open(texts::kInUseMutexObject)) {
    if (!mutex_) LogPrefixed(texts::kInUseMutexNotOpened);
}

InUseTable::~InUseTable() = default;

bool InUseTable::Attach() {
    const Lock lock(*this);
    if (!mapping_) mapping_ = platform::SharedMemory::OpenExisting(texts::kInUseTableObject);
    if (mapping_) {
        ReadShared();
        return false;
    }
    mapping_ = platform::SharedMemory::Create(texts::kInUseTableObject, kObjectSize);
    if (!mapping_) throw texts::kInUseTableFailed;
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
    if (held_.contains(std::string_view(mac))) return true;
    if (platform::HolderLock::Query(CameraHolderName(mac)) != platform::HolderLock::State::kFree) {
        return true;
    }
    RemoveStaleMarks(mac);
    return false;
}

bool InUseTable::SetInUse(const char* mac) {
    const Lock lock(*this);
    if (!ReadShared()) return false;
    LogPrefixed(texts::kBeforeMarking, copy_);
    // The text and its zero must stay within the shared bytes; a text that other processes
    // left without its zero there has no room at all.
    const auto length = static_cast<size_t>(std::find(copy_, copy_ + kSharedBytes, '\0') - copy_);
    const size_t added = std::strlen(mac);
    if (added >= kSharedBytes - length) {
        LogPrefixed(texts::kInUseTableFull, mac);
        return false;
    }
    auto holding = held_.find(std::string_view(mac));
    if (holding == held_.end()) {
        auto taken = platform::HolderLock::Take(CameraHolderName(mac));
        if (!taken) {
            LogPrefixed(texts::kHolderLockRefused, mac);
            return false;
        }
        holding = held_.emplace(mac, Holding{std::move(taken), 0}).first;
    }
    // The hold counts from here; a mark that does not reach the shared text gives it back.
    ++holding->second.marks;
    HoldRelease release{*this, mac};
    std::memcpy(copy_ + length, mac, added + 1);
    LogPrefixed(texts::kAfterMarking, copy_);
    if (!WriteShared()) return false;
    release.mac = nullptr;
    return true;
}

void InUseTable::SetUnuse(const char* mac) {
    const Lock lock(*this);
    // The hold goes last, also when the text cannot be changed: a mark without a holder is
    // removed by the next look at it.
    const HoldRelease release{*this, mac};
    if (!ReadShared()) return;
    char* const found = std::strstr(copy_, mac);
    if (found == nullptr) return;
    LogPrefixed(texts::kBeforeUnmarking, copy_);
    const char* const rest = found + std::strlen(mac);
    std::memmove(found, rest, std::strlen(rest) + 1);
    LogPrefixed(texts::kAfterUnmarking, copy_);
    WriteShared();
}

InUseTable::HoldRelease::~HoldRelease() {
    if (mac == nullptr) return;
    const auto holding = table.held_.find(std::string_view(mac));
    if (holding != table.held_.end() && --holding->second.marks == 0) {
        table.held_.erase(holding);
    }
}

void InUseTable::RemoveStaleMarks(const char* mac) {
    const size_t length = std::strlen(mac);
    if (length == 0 || std::strstr(copy_, mac) == nullptr) return;
    LogPrefixed(texts::kStaleMarkRemoved, mac);
    for (char* found = std::strstr(copy_, mac); found != nullptr; found = std::strstr(found, mac)) {
        const char* const rest = found + length;
        std::memmove(found, rest, std::strlen(rest) + 1);
    }
    WriteShared();
}

bool InUseTable::ReadShared() {
    const auto view = mapping_ ? mapping_->Map(kObjectSize) : nullptr;
    if (!view) {
        LogPrefixed(texts::kInUseTableNotMapped);
        return false;
    }
    // The copy's last bytes stay zero: the text read always ends within the copy.
    std::memcpy(copy_, view->data(), kSharedBytes);
    return true;
}

bool InUseTable::WriteShared() {
    const auto view = mapping_ ? mapping_->Map(kObjectSize) : nullptr;
    if (!view) {
        LogPrefixed(texts::kInUseTableNotMapped);
        return false;
    }
    std::memcpy(view->data(), copy_, kSharedBytes);
    return true;
}

}  // namespace tvn::camera
