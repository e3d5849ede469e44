#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/critical_section.h"
#include "platform/holder_lock.h"
#include "platform/named_mutex.h"
#include "platform/shared_memory.h"

namespace tvn::camera {

// The machine-wide table of the cameras that some process has opened through this module: one
// text in a named shared memory object, the MAC address texts of those cameras concatenated
// without a separator and zero-terminated within the object's first 361 bytes. Other processes,
// older builds of the module among them, read and write the same bytes. Entries carry no owner.
//
// This process keeps a private copy of the text. Every change re-reads the shared text and
// runs under a named mutex, so that no process overwrites another's mark; a Lock keeps other
// processes from changing the table between a check and the mark that follows it.
//
// Since the text says nothing of its holders, each holder also holds a lock per camera that
// the system gives back when the holder's process ends (platform::HolderLock). A camera is in
// use while somebody holds its lock; a mark that nobody holds any more was left by a process
// that ended without giving its camera back, and is removed when it is found.
class InUseTable {
public:
    // Bytes of the text that are shared (its terminating zero included), and the copy's size.
    static constexpr size_t kSharedBytes = 361;
    static constexpr size_t kCopySize = 364;

    // Holds the table's mutex while alive. It nests with the table's own operations and with
    // other Locks on the same thread. Without the mutex (reported) only the other threads of
    // this process are kept out.
    class Lock {
    public:
        explicit Lock(InUseTable& table);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        platform::CriticalSectionLock threads_;
        platform::NamedMutex* held_ = nullptr;
    };

    InUseTable();
    ~InUseTable();
    InUseTable(const InUseTable&) = delete;
    InUseTable& operator=(const InUseTable&) = delete;

    // Opens the shared object, or creates it holding an empty text, and reads it; true when this
    // call created it. Throws "Failed to create Share memory." when it can be neither.
    bool Attach();
    // True while somebody holds the camera's lock, and also when the text or the lock cannot
    // be read: a camera that cannot be seen to be free is not taken. Removes the marks of a
    // camera whose holder has ended.
    bool IsInUse(const char* mac);
    // Takes the camera's lock (unless this table holds it already) and appends the MAC text;
    // false, with a debug message, when either cannot be done: the camera is then not marked
    // and must not be taken.
    bool SetInUse(const char* mac);
    // Removes the first occurrence of the MAC text (nothing happens to the text when there is
    // none) and gives back one of this table's holds on the camera's lock.
    void SetUnuse(const char* mac);

private:
    // This table's hold on one camera's lock: one per mark it made.
    struct Holding {
        std::unique_ptr<platform::HolderLock> lock;
        int marks = 0;
    };

    // Copy the shared bytes into the copy, or back; a view that cannot be mapped is reported
    // (and the call then answers false).
    bool ReadShared();
    bool WriteShared();
    // Removes every mark of the camera from the shared text.
    void RemoveStaleMarks(const char* mac);
    // Gives back, when destroyed, one of this table's holds on the lock of the camera `mac`
    // (none when it is null); the last one releases the lock.
    struct HoldRelease {
        InUseTable& table;
        const char* mac;
        ~HoldRelease();
    };

    platform::CriticalSection threads_;
    std::unique_ptr<platform::NamedMutex> mutex_;
    std::unique_ptr<platform::SharedMemory> mapping_;
    char copy_[kCopySize] = {};
    std::map<std::string, Holding, std::less<>> held_;
};

}  // namespace tvn::camera
