#include "platform/posix/registry_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include "platform/debug_output.h"
#include "platform/posix/immortal.h"
#include "platform/posix/object_names.h"
#include "platform/posix/registry_file_format.h"
#include "platform/posix/unique_fd.h"
#include "platform/process.h"

namespace tvn::platform::posix {
namespace {

std::string HomeFolder() {
    if (auto home = GetEnvironment("HOME"); home && !home->empty()) return *home;
    passwd entry{};
    passwd* result = nullptr;
    std::string buffer(16384, '\0');
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return ".";
}

// Identifies one version of the file: every write renames a new file into place.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileVersion& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

struct LoadedFile {
    ParsedRegistry parsed;
    std::optional<FileVersion> version;  // nullopt: there is no file
};

std::optional<std::string> ReadAll(int fd) {
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count == 0) return content;
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = write(fd, data.data(), data.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Damage is reported once per file and process; the file stays as it is until a writer
// replaces it, keeping a copy beside it.
struct DamageReports {
    std::mutex mutex;
    std::set<std::string> paths;
};

void ReportDamage(const std::string& path, const ParsedRegistry& parsed) {
    DamageReports& reports = Immortal<DamageReports>();
    {
        const std::lock_guard lock(reports.mutex);
        if (!reports.paths.insert(path).second) return;
    }
    DebugOutput("Registry file " + path + " is damaged at line " +
                std::to_string(parsed.first_damaged_line) + " (" +
                std::to_string(parsed.damaged_lines) +
                " lines in all): the entries there that cannot be read count as missing");
}

// Reads the file; `known` skips the parse when the file is still that version.
std::optional<LoadedFile> Load(const std::string& path, const std::optional<FileVersion>& known) {
    LoadedFile loaded;
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return loaded;
        return std::nullopt;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return std::nullopt;
    loaded.version = FileVersion{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    if (known && *known == *loaded.version) return loaded;
    const auto content = ReadAll(fd.get());
    if (!content) return std::nullopt;
    loaded.parsed = ParseRegistryFile(*content);
    if (loaded.parsed.damaged_lines > 0) ReportDamage(path, loaded.parsed);
    return loaded;
}

// Writes the new file beside the store and renames it into place.
bool Replace(const std::string& path, const std::string& content, bool keep_damaged) {
    const std::string temporary = path + ".new";
    {
        const UniqueFd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!fd.valid() || !WriteAll(fd.get(), content) || fdatasync(fd.get()) != 0) {
            DebugOutput("Registry file " + path + " could not be written");
            unlink(temporary.c_str());
            return false;
        }
    }
    if (keep_damaged) {
        const std::string copy = path + ".damaged";
        unlink(copy.c_str());
        if (link(path.c_str(), copy.c_str()) == 0) {
            DebugOutput("Registry file " + path + " was damaged; its old content is kept in " +
                        copy);
        }
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        DebugOutput("Registry file " + path + " could not be replaced");
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

struct Cache {
    std::mutex mutex;
    std::string path;
    std::optional<FileVersion> version;
    std::shared_ptr<const RegistryTree> tree;
};

}  // namespace

std::string RegistryStore::FilePath() {
    if (auto path = GetEnvironment("TVN_REGISTRY"); path && !path->empty()) return *path;
    auto config = GetEnvironment("XDG_CONFIG_HOME");
    const std::string base = config && !config->empty() ? *config : HomeFolder() + "/.config";
    return base + "/tavrin/registry.reg";
}

std::shared_ptr<const RegistryTree> RegistryStore::Read() {
    Cache& cache = Immortal<Cache>();
    const std::string path = FilePath();
    const std::lock_guard lock(cache.mutex);
    const bool same_path = cache.tree && cache.path == path;
    auto loaded = Load(path, same_path ? cache.version : std::nullopt);
    if (!loaded) return std::make_shared<const RegistryTree>();  // unreadable: empty
    if (!same_path || cache.version != loaded->version) {
        cache.path = path;
        cache.version = loaded->version;
        cache.tree = std::make_shared<const RegistryTree>(std::move(loaded->parsed.tree));
    }
    return cache.tree;
}

bool RegistryStore::Modify(const std::function<Change(RegistryTree&)>& change) {
    const std::string path = FilePath();
    std::error_code error;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);

    const UniqueFd lock(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.valid() || FlockRetrying(lock.get(), LOCK_EX) != 0) {
        DebugOutput("Registry file " + path + " could not be locked");
        return false;
    }
    auto loaded = Load(path, std::nullopt);
    if (!loaded) {
        DebugOutput("Registry file " + path + " could not be read");
        return false;
    }
    switch (change(loaded->parsed.tree)) {
        case Change::kFailed:
            return false;
        case Change::kUnchanged:
            return true;
        case Change::kChanged:
            break;
    }
    return Replace(path, FormatRegistryFile(loaded->parsed.tree), loaded->parsed.damaged_lines > 0);
}

}  // namespace tvn::platform::posix
