/*
 * Turns an object's name into one file that belongs to this user, and supplies the steps for
 * locking it. A caller gets a folder from ObjectFolder, a path from ObjectFilePath and a
 * descriptor from OpenPrivateFile, locks that through FlockRetrying and then asks IsFileAt whether
 * the path still names the locked file. That last look must follow the lock, since the file may be
 * unlinked while the caller waits.
 */
#include "platform/posix/object_names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/current_process.h"
#include "platform/debug_output.h"

namespace tvn::platform::posix {
namespace {

bool IsPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Creates the folder when missing and accepts it only as a real directory of this user.
bool UsableFolder(const std::string& path) {
    // EEXIST is the usual case after the first run; the checks below then decide whether the
    // folder found will do.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a directory fails S_ISDIR.
    if (lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace

std::string QualifiedObjectName(const std::string& name) {
    return GetEnvironment("TVN_OBJECT_NAMESPACE").value_or("") + name;
}

std::string ObjectFolder() {
    const std::string uid = std::to_string(geteuid());
    const auto runtime = GetEnvironment("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty()) {
        std::string folder = *runtime + "/tavrin";
        if (UsableFolder(folder)) return folder;
    }
    // These parents are shared between users, hence the uid in the name.
    for (const char* base : {"/dev/shm/tavrin-", "/tmp/tavrin-"}) {
        std::string folder = base + uid;
        if (UsableFolder(folder)) return folder;
    }
    DebugOutput("Named objects are unavailable: no private folder for them could be created");
    return {};
}

std::string ObjectFilePath(const std::string& folder, const std::string& name,
                           const std::string& suffix) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string path = folder + "/";
    for (const char c : QualifiedObjectName(name)) {
        if (IsPlain(c)) {
            path.push_back(c);
        } else {
            // A signed char could give a negative index. A slash, 0x2F, becomes %2F and cannot
            // leave the folder; a percent sign becomes %25, so escapes stay unambiguous.
            const auto byte = static_cast<unsigned char>(c);
            path.push_back('%');
            path.push_back(kHex[byte >> 4]);
            path.push_back(kHex[byte & 0x0F]);
        }
    }
    return path + suffix;
}

int OpenPrivateFile(const std::string& path, bool create) {
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    const int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    // Checked on the open descriptor, so the file examined is the one returned.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        // Set after close, which may change errno itself.
        errno = EACCES;
        return -1;
    }
    return fd;
}

bool IsFileAt(int fd, const std::string& path) {
    struct stat open_file {};
    struct stat named_file {};
    // Inode numbers are unique only within one device, so both must match; a path that is gone
    // makes stat fail and gives false.
    return fstat(fd, &open_file) == 0 && stat(path.c_str(), &named_file) == 0 &&
           open_file.st_dev == named_file.st_dev && open_file.st_ino == named_file.st_ino;
}

int FlockRetrying(int fd, int operation) {
    int result = 0;
    do {
        result = flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace tvn::platform::posix
