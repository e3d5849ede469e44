#pragma once

#include <cstddef>
#include <memory>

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
class InUseTable {
public:
    // Bytes of the text that are shared (its terminating zero included), and the copy's size.
    static constexpr size_t kSharedBytes = 361;
    static constexpr size_t kCopySize = 364;

    // Holds the table's mutex while alive. It nests with the table's own operations and with
    // other Locks on the same thread. Without the mutex (reported) nothing is held.
    class Lock {
    public:
        explicit Lock(InUseTable& table);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        platform::NamedMutex* held_ = nullptr;
    };

    InUseTable();
    ~InUseTable();
    InUseTable(const InUseTable&) = delete;
    InUseTable& operator=(const InUseTable&) = delete;

    // Opens the shared object, or creates it holding an empty text, and reads it; true when this
    // call created it. Throws "Failed to create Share memory." when it can be neither.
    bool Attach();
    // True when the MAC text occurs in the shared text, and also when the text cannot be read:
    // a camera that cannot be seen to be free is not taken.
    bool IsInUse(const char* mac);
    // Appends the MAC text. A text that would not fit is refused with a debug message.
    void SetInUse(const char* mac);
    // Removes the first occurrence of the MAC text; nothing happens when there is none.
    void SetUnuse(const char* mac);

private:
    // Copy the shared bytes into the copy, or back; a view that cannot be mapped is reported
    // (and reading then answers false).
    bool ReadShared();
    void WriteShared();

    std::unique_ptr<platform::NamedMutex> mutex_;
    std::unique_ptr<platform::SharedMemory> mapping_;
    char copy_[kCopySize] = {};
};

}  // namespace tvn::camera
