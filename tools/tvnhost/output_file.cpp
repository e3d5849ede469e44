#include "output_file.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "host_error.h"
#include "path_text.h"

namespace tvnhost {
namespace {

// "cannot write PATH: REASON", the reason from a C runtime error number.
std::string DescribeWriteFailure(const std::filesystem::path& path, int error) {
    std::string reason = error != 0 ? std::generic_category().message(error) : "write error";
    return "cannot write " + PathText(path) + ": " + reason;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path, Buffering buffering) : path_(std::move(path)) {
    errno = 0;
#if defined(_WIN32)
    file_.reset(_wfopen(path_.c_str(), L"wb"));  // the wide path: no code page loses a letter
#else
    file_.reset(std::fopen(path_.c_str(), "wb"));
#endif
    if (!file_) Fail(errno);
    if (buffering == Buffering::kUnbuffered) std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

OutputFile::~OutputFile() = default;

void OutputFile::Write(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) Fail(errno);
}

void OutputFile::Write(std::string_view text) {
    Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void OutputFile::Close() {
    if (!file_) return;
    errno = 0;
    const bool flushed = std::fflush(file_.get()) == 0;
    const int flush_error = errno;
    // Ownership is given up before fclose, so the deleter cannot close the stream again when Fail
    // throws. The flush error was saved because the next calls overwrite errno.
    std::FILE* file = file_.release();
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed) Fail(flush_error);
    if (!closed) Fail(errno);
}

void OutputFile::Fail(int error) const {
    throw HostError(ExitCode::kOutput, DescribeWriteFailure(path_, error));
}

void WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // A file that cannot be opened is not tvnhost's: whatever is there stays.
    auto file = std::make_unique<OutputFile>(path);
    try {
        file->Write(bytes);
        file->Close();
    } catch (const HostError&) {
        file.reset();             // closed first: Windows removes no open file
        std::error_code ignored;  // an incomplete file is not left behind as if it were an image
        std::filesystem::remove(path, ignored);
        throw;
    }
}

}  // namespace tvnhost
