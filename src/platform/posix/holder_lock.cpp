#include "platform/holder_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/object_names.h"
#include "platform/posix/unique_fd.h"

// A lock file in the user's object folder, held with an exclusive flock: the kernel drops the
// lock when the holder's descriptor closes, also at the death of its process. A file whose lock
// nobody holds is left over and may be removed by whoever finds it so; a taker that locked a
// file removed meanwhile takes the new one.

namespace tvn::platform {
namespace {

using posix::UniqueFd;

constexpr char kSuffix[] = ".holder";

bool Contended() {
    return errno == EWOULDBLOCK || errno == EAGAIN;
}

}  // namespace

// Made only once the lock is held.
struct HolderLock::Impl {
    Impl(std::string locked_path, UniqueFd locked_fd)
        : path(std::move(locked_path)), fd(std::move(locked_fd)) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    std::string path;
    UniqueFd fd;

    // Still holding the lock: nobody can be using the file.
    ~Impl() {
        if (posix::IsFileAt(fd.get(), path)) unlink(path.c_str());
    }
};

std::unique_ptr<HolderLock> HolderLock::Take(const std::string& name) {
    const std::string folder = posix::ObjectFolder();
    if (folder.empty()) return nullptr;
    const std::string path = posix::ObjectFilePath(folder, name, kSuffix);
    for (;;) {
        UniqueFd fd(posix::OpenPrivateFile(path, true));
        if (!fd.valid() || posix::FlockRetrying(fd.get(), LOCK_EX | LOCK_NB) != 0) return nullptr;
        if (posix::IsFileAt(fd.get(), path)) {
            return std::unique_ptr<HolderLock>(
                new HolderLock(std::make_unique<Impl>(path, std::move(fd))));
        }
    }
}

HolderLock::State HolderLock::Query(const std::string& name) {
    const std::string folder = posix::ObjectFolder();
    if (folder.empty()) return State::kUnknown;
    const std::string path = posix::ObjectFilePath(folder, name, kSuffix);
    const UniqueFd fd(posix::OpenPrivateFile(path, false));
    if (!fd.valid()) return errno == ENOENT ? State::kFree : State::kUnknown;
    if (posix::FlockRetrying(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return Contended() ? State::kHeld : State::kUnknown;
    }
    // Left by a holder that ended; closing the descriptor gives the lock back.
    if (posix::IsFileAt(fd.get(), path)) unlink(path.c_str());
    return State::kFree;
}

HolderLock::HolderLock(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HolderLock::~HolderLock() = default;

}  // namespace tvn::platform
