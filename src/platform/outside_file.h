#pragma once

#include <cstddef>
#include <string>

namespace tvn::platform {

// Reads a file that a user or another program names (the registry store, a camera
// description): only a regular file is read, never more than `max_bytes`, and opening it never
// waits (a FIFO or a device is refused without reading from it).
struct OutsideFile {
    enum class Result { kRead, kMissing, kNotRegular, kTooLarge, kUnreadable };
    Result result = Result::kUnreadable;
    std::string content;  // the whole file when result is kRead
};
OutsideFile ReadOutsideFile(const std::string& path, std::size_t max_bytes);

// What a path that a user names is, told by the check ReadOutsideFile makes, for a file that
// another part opens by its path (a library that the loader would open and wait on, were it a
// FIFO): links are followed, and a FIFO or a device is opened without waiting and not read.
enum class OutsideFileKind { kRegular, kMissing, kOther };
OutsideFileKind KindOfOutsideFile(const std::u16string& path);

// Why a file was not read, for a debug line: "is not a regular file", "is larger than 1048576
// bytes", ...; empty for kRead.
inline std::string DescribeOutsideFileResult(OutsideFile::Result result, std::size_t max_bytes) {
    switch (result) {
        case OutsideFile::Result::kRead:
            return {};
        case OutsideFile::Result::kNotRegular:
            return "is not a regular file";
        case OutsideFile::Result::kTooLarge:
            return "is larger than " + std::to_string(max_bytes) + " bytes";
        case OutsideFile::Result::kMissing:
        case OutsideFile::Result::kUnreadable:
            break;
    }
    return "cannot be read";
}

}  // namespace tvn::platform
