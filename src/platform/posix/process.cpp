/*
 * Starts a program with posix_spawn and follows it until its exit status is collected. Spawn
 * builds the argument and environment arrays and records the pid; Wait and the destructor then go
 * through Impl::Reap, which fills exit_code once. That field decides whether the pid may still be
 * waited for or signalled. Nothing here takes a lock, so calls on one object must not overlap.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "platform/event.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace tvn::platform {

struct ChildProcess::Impl {
    pid_t pid = -1;
    std::optional<int> exit_code;  // set once reaped

    // Reaps the child when it has ended; with `block`, waits for it.
    bool Reap(bool block) {
        // A reaped pid may be given to another process, so it is not waited for again.
        if (exit_code) return true;
        int status = 0;
        pid_t result = 0;
        do {
            result = waitpid(pid, &status, block ? 0 : WNOHANG);
        } while (result < 0 && errno == EINTR);
        // With WNOHANG a child still running gives 0, and an error gives -1; both leave exit_code
        // empty.
        if (result != pid) return false;
        // A child ended by a signal reports 128 plus the signal, as shells do.
        exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
};

namespace {

// This process's environment with `added` replacing or extending it, as NAME=value texts.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& added) {
    // Keyed by name, so that an added variable replaces the inherited one instead of appearing
    // twice.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Only the first equals sign splits: A=b=c gives the name A and the value b=c. An entry
        // without one is dropped.
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : added) variables[name] = value;
    std::vector<std::string> result;
    result.reserve(variables.size());
    for (const auto& [name, value] : variables)
        result.push_back(std::string(name).append("=").append(value));
    return result;
}

// The pointers lead into `texts`, which must stay alive and unchanged while they are used. The
// closing null ends the array, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// posix_spawn's file actions, destroyed with the object.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void Redirect(int fd, const std::string& path) {
        // With no path the child keeps the descriptor it inherits from this process.
        if (path.empty()) return;
        posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Spawn(const std::string& program,
                                                  const Options& options) {
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> environment = ChildEnvironment(options.environment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    FileActions actions;
    actions.Redirect(STDOUT_FILENO, options.stdout_path);
    actions.Redirect(STDERR_FILENO, options.stderr_path);

    pid_t pid = -1;
    // The program is taken as a path, without a search through PATH. The result is an error
    // number, not -1 with errno.
    if (posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), envp.data()) != 0) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->pid = pid;
    return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(impl)));
}

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Killing first keeps the blocking reap from waiting for the child to end by itself; the reap
// leaves no zombie behind.
ChildProcess::~ChildProcess() {
    Kill();
    impl_->Reap(true);
}

std::optional<int> ChildProcess::Wait(uint32_t timeout_ms) {
    if (timeout_ms == kInfinite) {
        impl_->Reap(true);
        // Still empty if waitpid failed.
        return impl_->exit_code;
    }
    // No portable wait with a time-out exists for a child: poll, briefly at first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    auto pause = std::chrono::microseconds(100);
    // Reaping comes before the look at the clock, so a time-out of 0 still notices a child that
    // has ended.
    while (!impl_->Reap(false)) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return std::nullopt;
        // The last sleep is cut to the time left, so the pause does not carry the wait past its
        // deadline.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        // The pauses run 100, 200, 400 and so on to 3200 microseconds, then stay at 5000.
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    return impl_->exit_code;
}

void ChildProcess::Kill() {
    // After the reap the pid may belong to a stranger. This does not wait: a child ended by the
    // signal reports 128 + 9 = 137 at the next successful reap.
    if (!impl_->exit_code) kill(impl_->pid, SIGKILL);
}
}  // namespace tvn::platform
