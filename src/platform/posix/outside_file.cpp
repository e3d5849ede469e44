#include "platform/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/unique_fd.h"
#include "platform/text.h"

namespace tvn::platform {
namespace {

// The file open for reading when it is a regular one; else `result` says what it is.
posix::UniqueFd OpenRegularFile(const std::string& path, OutsideFile::Result& result,
                                struct stat& info) {
    result = OutsideFile::Result::kUnreadable;
    // O_NONBLOCK: opening a FIFO does not wait for a writer, nor a device for its carrier.
    posix::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        if (errno == ENOENT) result = OutsideFile::Result::kMissing;
        return fd;
    }
    if (fstat(fd.get(), &info) != 0) return posix::UniqueFd();
    if (!S_ISREG(info.st_mode)) {
        result = OutsideFile::Result::kNotRegular;
        return posix::UniqueFd();
    }
    result = OutsideFile::Result::kRead;
    return fd;
}

}  // namespace

OutsideFileKind KindOfOutsideFile(const std::u16string& path) {
    OutsideFile::Result result = OutsideFile::Result::kUnreadable;
    struct stat info {};
    OpenRegularFile(Utf16ToUtf8(path), result, info);
    if (result == OutsideFile::Result::kRead) return OutsideFileKind::kRegular;
    return result == OutsideFile::Result::kMissing ? OutsideFileKind::kMissing
                                                   : OutsideFileKind::kOther;
}

OutsideFile ReadOutsideFile(const std::string& path, std::size_t max_bytes) {
    OutsideFile file;
    struct stat info {};
    const posix::UniqueFd fd = OpenRegularFile(path, file.result, info);
    if (!fd.valid()) return file;
    file.result = OutsideFile::Result::kUnreadable;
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
