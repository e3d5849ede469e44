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
    explicit OutputFile(std::filesystem::path path);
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
