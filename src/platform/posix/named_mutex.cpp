#include "platform/named_mutex.h"

#include <sys/file.h>
#include <unistd.h>

#include <mutex>

#include "platform/posix/object_names.h"
#include "platform/posix/unique_fd.h"

// A lock file in the user's object folder, locked with flock. Within the process, a recursive
// mutex gives the Win32 ownership rules: the owning thread may lock again; other threads wait.
// The file is removed by the last user; a locker that finds its file unlinked opens the new one.

namespace tvn::platform {
using posix::UniqueFd;

struct NamedMutex::Impl {
    std::string path;
    std::recursive_mutex threads;  // held by the owning thread while the file is locked
    int depth = 0;                 // how often the owner has locked; guarded by `threads`
    UniqueFd fd;

    ~Impl() {
        if (fd.valid() && flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
            posix::IsFileAt(fd.get(), path)) {
            unlink(path.c_str());
        }
    }

    // Locks the current file of the name, reopening it when a last user removed the one open.
    bool LockFile() {
        for (;;) {
            if (posix::FlockRetrying(fd.get(), LOCK_EX) != 0) return false;
            if (posix::IsFileAt(fd.get(), path)) return true;
            fd = UniqueFd(posix::OpenPrivateFile(path, true));
            if (!fd.valid()) return false;
        }
    }
};

std::unique_ptr<NamedMutex> NamedMutex::Open(const std::string& name) {
    const std::string folder = posix::ObjectFolder();
    if (folder.empty()) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->path = posix::ObjectFilePath(folder, name, ".mutex");
    impl->fd = UniqueFd(posix::OpenPrivateFile(impl->path, true));
    if (!impl->fd.valid()) return nullptr;
    return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(impl)));
}

NamedMutex::NamedMutex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NamedMutex::~NamedMutex() = default;

bool NamedMutex::Lock() {
    impl_->threads.lock();
    if (impl_->depth == 0 && !impl_->LockFile()) {
        impl_->threads.unlock();
        return false;
    }
    ++impl_->depth;
    return true;
}

void NamedMutex::Unlock() {
    if (--impl_->depth == 0) flock(impl_->fd.get(), LOCK_UN);
    impl_->threads.unlock();
}

}  // namespace tvn::platform
