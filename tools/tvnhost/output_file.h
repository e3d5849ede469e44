#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace tvnhost {

// A file written from the start, reporting the system's reason (a full disk, a missing
// permission) as a HostError with ExitCode::kOutput when a write or the final close fails.
class OutputFile {
public:
    // kUnbuffered: every Write reaches the system before it returns, so that a process killed
    // later loses nothing of it.
    enum class Buffering { kBuffered, kUnbuffered };
    explicit OutputFile(std::filesystem::path path, Buffering buffering = Buffering::kBuffered);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::span<const uint8_t> bytes);
    void Write(std::string_view text);
    // Flushes and closes; a file whose last bytes cannot be stored fails here.
    void Close();

private:
    [[noreturn]] void Fail(int error) const;

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::filesystem::path path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
};

// Writes a whole file at once.
void WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace tvnhost
