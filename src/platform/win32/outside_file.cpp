#include "platform/outside_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace tvn::platform {

namespace {

// The file open for reading when it is a regular one; else `result` says what it is.
win32::UniqueHandle OpenRegularFile(const std::wstring& path, OutsideFile::Result& result) {
    result = OutsideFile::Result::kUnreadable;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            result = OutsideFile::Result::kMissing;
            return win32::UniqueHandle();
        }
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        result = OutsideFile::Result::kNotRegular;
        return win32::UniqueHandle();
    }
    win32::UniqueHandle handle(CreateFileW(path.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            result = OutsideFile::Result::kMissing;
        }
        return handle;
    }
    // A pipe, a console or a device such as NUL is no file to read.
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
        result = OutsideFile::Result::kNotRegular;
        return win32::UniqueHandle();
    }
    result = OutsideFile::Result::kRead;
    return handle;
}

}  // namespace

OutsideFileKind KindOfOutsideFile(const std::u16string& path) {
    OutsideFile::Result result = OutsideFile::Result::kUnreadable;
    OpenRegularFile(std::wstring(path.begin(), path.end()), result);
    if (result == OutsideFile::Result::kRead) return OutsideFileKind::kRegular;
    return result == OutsideFile::Result::kMissing ? OutsideFileKind::kMissing
                                                   : OutsideFileKind::kOther;
}

OutsideFile ReadOutsideFile(const std::string& path, std::size_t max_bytes) {
    OutsideFile file;
    const win32::UniqueHandle handle = OpenRegularFile(win32::Widen(path), file.result);
    if (!handle.valid()) return file;
    file.result = OutsideFile::Result::kUnreadable;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle.get(), &size) == 0) return file;
    if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
        file.result = OutsideFile::Result::kTooLarge;
        return file;
    }
    // The file may grow while it is read: one byte past the bound tells.
    file.content.reserve(static_cast<std::size_t>(size.QuadPart));
    char chunk[65536];
    while (file.content.size() <= max_bytes) {
        const std::size_t wanted = std::min(sizeof chunk, max_bytes + 1 - file.content.size());
        DWORD count = 0;
        if (ReadFile(handle.get(), chunk, static_cast<DWORD>(wanted), &count, nullptr) == 0) {
            file.content.clear();
            return file;
        }
        if (count == 0) {
            file.result = OutsideFile::Result::kRead;
            return file;
        }
        file.content.append(chunk, count);
    }
    file.content.clear();
    file.result = OutsideFile::Result::kTooLarge;
    return file;
}

}  // namespace tvn::platform
