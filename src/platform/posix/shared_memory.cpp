#include "platform/shared_memory.h"

#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/debug_output.h"
#include "platform/posix/object_names.h"
#include "platform/posix/unique_fd.h"

// Each object is a file in the user's object folder. A handle holds a shared flock on it; the
// object exists while anybody holds one. Every open and the last close run under the folder's
// guard lock, so "nobody else holds the file" is decided without a race against other openers.

namespace tvn::platform {
namespace {

using posix::UniqueFd;

// Holds the folder's guard lock while alive; valid() is false when it could not be taken.
class GuardLock {
public:
    explicit GuardLock(const std::string& folder)
        : fd_(posix::OpenPrivateFile(folder + "/.shared-memory-guard", true)) {
        if (fd_.valid() && posix::FlockRetrying(fd_.get(), LOCK_EX) != 0) fd_.Reset();
    }
    bool valid() const { return fd_.valid(); }

private:
    UniqueFd fd_;  // closing it releases the lock
};

// Removes the object's file when no handle but `fd` holds it; the caller holds the guard.
void RemoveIfUnheld(int fd, const std::string& path) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && posix::IsFileAt(fd, path)) unlink(path.c_str());
}

void ReportFailure(const std::string& what, const std::string& name) {
    const std::error_code error(errno, std::generic_category());
    DebugOutput("Shared memory \"" + name + "\": " + what + " failed: " + error.message());
}

// One open handle of an object.
struct ObjectFile {
    ObjectFile() = default;
    ObjectFile(const ObjectFile&) = delete;
    ObjectFile& operator=(const ObjectFile&) = delete;

    std::string folder;
    std::string path;
    UniqueFd fd;
    bool held = false;  // fd holds the shared lock
    bool created = false;

    ~ObjectFile() {
        if (!held) return;
        // The last holder removes the file, so that the folder does not fill up with the
        // objects of ended processes. Holding the guard, nobody opens it meanwhile.
        const GuardLock guard(folder);
        if (guard.valid()) RemoveIfUnheld(fd.get(), path);
    }
};

bool OpenObject(ObjectFile& object, const std::string& name, bool create, std::size_t size) {
    object.folder = posix::ObjectFolder();
    if (object.folder.empty()) return false;
    object.path = posix::ObjectFilePath(object.folder, name, ".shm");
    const GuardLock guard(object.folder);
    if (!guard.valid()) return false;
    object.fd = UniqueFd(posix::OpenPrivateFile(object.path, create));
    if (!object.fd.valid()) {
        if (create || errno != ENOENT) ReportFailure("opening", name);
        return false;
    }
    if (flock(object.fd.get(), LOCK_EX | LOCK_NB) == 0) {
        // Nobody else holds it: the object is gone; the file was left by a killed process.
        RemoveIfUnheld(object.fd.get(), object.path);
        if (!create) return false;
        // A fresh file rather than the old one truncated: a view that outlived its handle
        // may still map the old one.
        object.fd = UniqueFd(posix::OpenPrivateFile(object.path, true));
        if (!object.fd.valid() || ftruncate(object.fd.get(), static_cast<off_t>(size)) != 0) {
            ReportFailure("creating", name);
            return false;
        }
        object.created = true;
    }
    if (posix::FlockRetrying(object.fd.get(), LOCK_SH) != 0) {
        ReportFailure("locking", name);
        return false;
    }
    object.held = true;
    return true;
}

}  // namespace

struct SharedMemory::Impl : ObjectFile {};

std::unique_ptr<SharedMemory> SharedMemory::OpenExisting(const std::string& name) {
    auto impl = std::make_unique<Impl>();
    if (!OpenObject(*impl, name, false, 0)) return nullptr;
    return std::unique_ptr<SharedMemory>(new SharedMemory(std::move(impl)));
}

std::unique_ptr<SharedMemory> SharedMemory::Create(const std::string& name, std::size_t size) {
    auto impl = std::make_unique<Impl>();
    if (!OpenObject(*impl, name, true, size)) return nullptr;
    return std::unique_ptr<SharedMemory>(new SharedMemory(std::move(impl)));
}

SharedMemory::SharedMemory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SharedMemory::~SharedMemory() = default;

bool SharedMemory::created() const {
    return impl_->created;
}

std::unique_ptr<MappedView> SharedMemory::Map(std::size_t size) {
    struct stat info {};
    const bool known = fstat(impl_->fd.get(), &info) == 0;
    if (known && size == 0) size = static_cast<std::size_t>(info.st_size);  // the whole object
    if (!known || size == 0 || size > static_cast<std::size_t>(info.st_size)) {
        DebugOutput("Shared memory \"" + impl_->path + "\": a view of " + std::to_string(size) +
                    " bytes does not fit the object");
        return nullptr;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, impl_->fd.get(), 0);
    if (data == MAP_FAILED) {
        ReportFailure("mapping", impl_->path);
        return nullptr;
    }
    return std::unique_ptr<MappedView>(new MappedView(static_cast<uint8_t*>(data), size));
}

MappedView::MappedView(uint8_t* data, std::size_t size) : data_(data), size_(size) {}
MappedView::~MappedView() {
    munmap(data_, size_);
}

}  // namespace tvn::platform
