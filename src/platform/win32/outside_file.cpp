/*
 * Reads a whole disk file into memory within a byte limit and reports why when it cannot. Checks
 * run from cheap to costly: attributes, open, file type, size, then the content in chunks.
 * Failures without a result of their own leave the result at its initial value, and content is
 * filled only when the result is kRead.
 */
#include "platform/outside_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace tvn::platform {

OutsideFile ReadOutsideFile(const std::string& path, std::size_t max_bytes) {
    OutsideFile file;
    const std::wstring wide = win32::Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Errors other than a missing file are not final here; the open below decides.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            file.result = OutsideFile::Result::kMissing;
            return file;
        }
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Told apart before the open, because CreateFileW refuses a directory without a special
        // flag, and that would look like any other failed open.
        file.result = OutsideFile::Result::kNotRegular;
        return file;
    }
    const win32::UniqueHandle handle(CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            file.result = OutsideFile::Result::kMissing;
        }
        return file;
    }
    // A pipe, a console or a device such as NUL is no file to read.
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
        file.result = OutsideFile::Result::kNotRegular;
        return file;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle.get(), &size) == 0) return file;
    // Checked before the reserve below, so that a huge file cannot cause a huge allocation.
    if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
        file.result = OutsideFile::Result::kTooLarge;
        return file;
    }
    // The file may grow while it is read: one byte past the bound tells.
    file.content.reserve(static_cast<std::size_t>(size.QuadPart));
    char chunk[65536];
    while (file.content.size() <= max_bytes) {
        // With max_bytes 100 and a file of 100 bytes, the first read may take 101 and gets 100;
        // the next asks for 1, gets 0 and ends as kRead. Had the file grown to 101 bytes, the loop
        // would end with kTooLarge.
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
