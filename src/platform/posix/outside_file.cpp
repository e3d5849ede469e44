#include "platform/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/unique_fd.h"

namespace tvn::platform {

OutsideFile ReadOutsideFile(const std::string& path, std::size_t max_bytes) {
    OutsideFile file;
    // O_NONBLOCK: opening a FIFO does not wait for a writer, nor a device for its carrier.
    const posix::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        if (errno == ENOENT) file.result = OutsideFile::Result::kMissing;
        return file;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return file;
    if (!S_ISREG(info.st_mode)) {
        file.result = OutsideFile::Result::kNotRegular;
        return file;
    }
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > max_bytes) {
        file.result = OutsideFile::Result::kTooLarge;
        return file;
    }
    // The file may grow while it is read: one byte past the bound tells.
    file.content.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    while (file.content.size() <= max_bytes) {
        const std::size_t wanted = std::min(sizeof chunk, max_bytes + 1 - file.content.size());
        const ssize_t count = read(fd.get(), chunk, wanted);
        if (count == 0) {
            file.result = OutsideFile::Result::kRead;
            return file;
        }
        if (count < 0) {
            if (errno == EINTR) continue;
            file.content.clear();
            return file;
        }
        file.content.append(chunk, static_cast<std::size_t>(count));
    }
    file.content.clear();
    file.result = OutsideFile::Result::kTooLarge;
    return file;
}

}  // namespace tvn::platform
