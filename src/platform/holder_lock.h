#pragma once

#include <memory>
#include <string>

namespace tvn::platform {

// A name that one holder at a time holds, and that the system gives back when the holding
// process ends, however it ends. Anybody may ask whether a name is held. Names are prefixed
// with TVN_OBJECT_NAMESPACE. POSIX: a lock file under flock. Windows: a named mutex whose
// handle the holder keeps open; the object exists exactly while some handle to it is open.
//
// A Take that meets a Query of the same name at that very moment is refused, so callers that
// must not be refused for nothing serialise both (as the camera-in-use table does).
class HolderLock {
public:
    enum class State { kFree, kHeld, kUnknown };

    // Holds the name for the lifetime of the object; nullptr when somebody holds it already
    // (another process, or another HolderLock of this one) or the system refuses.
    static std::unique_ptr<HolderLock> Take(const std::string& name);
    // Whether any holder, in this process or another, holds the name; kUnknown when that
    // cannot be found out.
    static State Query(const std::string& name);

    ~HolderLock();
    HolderLock(const HolderLock&) = delete;
    HolderLock& operator=(const HolderLock&) = delete;

private:
    struct Impl;
    explicit HolderLock(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tvn::platform
