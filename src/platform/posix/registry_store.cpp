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
#include <system_error>

#include "platform/current_process.h"
#include "platform/debug_output.h"
#include "platform/outside_file.h"
#include "platform/posix/immortal.h"
#include "platform/posix/object_names.h"
#include "platform/posix/registry_file_format.h"
#include "platform/posix/unique_fd.h"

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

// Nothing bigger is taken for a store: a device or a runaway file must not fill the memory.
constexpr std::size_t kMaxStoreBytes = std::size_t{16} * 1024 * 1024;
// As many symbolic links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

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

// Each kind of fault of a store file is reported once per file and process.
struct Reports {
    std::mutex mutex;
    std::set<std::string> keys;
};

void ReportOnce(const std::string& key, const std::string& message) {
    Reports& reports = Immortal<Reports>();
    {
        const std::lock_guard lock(reports.mutex);
        if (!reports.keys.insert(key).second) return;
    }
    DebugOutput(message);
}

// Damage stays as it is until a writer replaces the file, keeping a copy beside it.
void ReportDamage(const std::string& path, const ParsedRegistry& parsed) {
    ReportOnce("damaged " + path,
               "Registry file " + path + " is damaged at line " +
                   std::to_string(parsed.first_damaged_line) + " (" +
                   std::to_string(parsed.damaged_lines) +
                   " lines in all): the entries there that cannot be read count as missing");
}

void ReportRefused(const std::string& path, const std::string& reason) {
    ReportOnce("refused " + path,
               "Registry file " + path + " " + reason + ": no registry store is used");
}

// The target of the symbolic link at `link`, relative targets taken from the link's folder.
std::optional<std::string> LinkTarget(const std::string& link) {
    std::string target(4096, '\0');
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    if (target.front() == '/') return target;
    return (std::filesystem::path(link).parent_path() / target).string();
}

// The file the store is kept in: the path itself, or where its symbolic links lead, when that
// is a regular file or nothing yet. Anything else (a device, a FIFO, a folder) is refused: the
// store is written by renaming a new file over it.
std::optional<std::string> ResolveStoreFile(const std::string& path) {
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT) return current;
            ReportRefused(path,
                          "cannot be examined (" + std::generic_category().message(errno) + ")");
            return std::nullopt;
        }
        if (S_ISREG(info.st_mode)) return current;
        if (!S_ISLNK(info.st_mode)) {
            ReportRefused(path, "is not a regular file");
            return std::nullopt;
        }
        auto target = LinkTarget(current);
        if (!target) {
            ReportRefused(path, "is a symbolic link that cannot be read");
            return std::nullopt;
        }
        current = std::move(*target);
    }
    ReportRefused(path, "leads through more than " + std::to_string(kMaxLinks) + " symbolic links");
    return std::nullopt;
}

// The store file's content (a missing file is an empty store); nullopt when it cannot be used,
// which `unreadable` tells apart from a file that is refused (and reported).
std::optional<std::string> ReadStoreFile(const std::string& path, bool& unreadable) {
    OutsideFile file = ReadOutsideFile(path, kMaxStoreBytes);
    unreadable = file.result == OutsideFile::Result::kUnreadable;
    switch (file.result) {
        case OutsideFile::Result::kMissing:
            return std::string();
        case OutsideFile::Result::kUnreadable:
            return std::nullopt;
        case OutsideFile::Result::kNotRegular:
        case OutsideFile::Result::kTooLarge:
            ReportRefused(path, DescribeOutsideFileResult(file.result, kMaxStoreBytes));
            return std::nullopt;
        case OutsideFile::Result::kRead:
            break;
    }
    return std::move(file.content);
}

ParsedRegistry Parse(const std::string& path, const std::string& content) {
    ParsedRegistry parsed = ParseRegistryFile(content);
    if (parsed.damaged_lines > 0) ReportDamage(path, parsed);
    return parsed;
}

// Writes the new file beside the store and renames it into place.
bool Replace(const std::string& path, const std::string& content, bool keep_damaged) {
    if (content.size() > kMaxStoreBytes) {
        DebugOutput("Registry file " + path + " would grow larger than " +
                    std::to_string(kMaxStoreBytes) + " bytes: the change is not written");
        return false;
    }
    // Whatever a crashed writer left at the temporary name (even a FIFO or a link) goes first.
    const std::string temporary = path + ".new";
    unlink(temporary.c_str());
    {
        const UniqueFd fd(
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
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

// The tree of the content last read: a read that finds the same bytes skips the parse. The
// content itself is compared, since a rewrite can keep the file's size, time and even inode.
struct Cache {
    std::mutex mutex;
    std::string path;
    std::string content;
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
    const auto path = ResolveStoreFile(FilePath());
    if (!path) return std::make_shared<const RegistryTree>();
    bool unreadable = false;
    auto content = ReadStoreFile(*path, unreadable);
    if (!content) return std::make_shared<const RegistryTree>();  // unusable: empty
    Cache& cache = Immortal<Cache>();
    const std::lock_guard lock(cache.mutex);
    if (!cache.tree || cache.path != *path || cache.content != *content) {
        cache.tree = std::make_shared<const RegistryTree>(Parse(*path, *content).tree);
        cache.path = *path;
        cache.content = std::move(*content);
    }
    return cache.tree;
}

bool RegistryStore::Modify(const std::function<Change(RegistryTree&)>& change) {
    const auto resolved = ResolveStoreFile(FilePath());
    if (!resolved) return false;
    const std::string& path = *resolved;
    std::error_code error;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);

    const UniqueFd lock(
        open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600));
    if (!lock.valid() || FlockRetrying(lock.get(), LOCK_EX) != 0) {
        DebugOutput("Registry file " + path + " could not be locked");
        return false;
    }
    bool unreadable = false;
    const auto content = ReadStoreFile(path, unreadable);
    if (!content) {
        if (unreadable) DebugOutput("Registry file " + path + " could not be read");
        return false;
    }
    ParsedRegistry parsed = Parse(path, *content);
    switch (change(parsed.tree)) {
        case Change::kFailed:
            return false;
        case Change::kUnchanged:
            return true;
        case Change::kChanged:
            break;
    }
    return Replace(path, FormatRegistryFile(parsed.tree), parsed.damaged_lines > 0);
}

}  // namespace tvn::platform::posix
