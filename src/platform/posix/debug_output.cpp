/*
 * Sends each debug message to the configured output and then to every live capture. Wide messages
 * are converted and take the same path. Captures enter and leave a process-wide list, whose mutex
 * is taken before a capture's own.
 */
#include "platform/debug_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/current_process.h"
#include "platform/posix/immortal.h"
#include "platform/posix/unique_fd.h"
#include "platform/text.h"

namespace tvn::platform {

namespace {

struct CapturedLines {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

struct Captures {
    std::mutex mutex;
    // Not owned: each capture adds its pointer when built and removes it when destroyed.
    std::vector<CapturedLines*> active;
};

Captures& ActiveCaptures() {
    return posix::Immortal<Captures>();
}

// The file named by TVN_DEBUG_OUTPUT, kept open while the name stays the same.
struct OutputFile {
    std::mutex mutex;
    std::string path;
    posix::UniqueFd fd;
};

void WriteAll(int fd, const std::string& line) {
    // One write, so that the lines of processes appending to one file never interleave.
    const ssize_t written = write(fd, line.data(), line.size());
    static_cast<void>(written);  // nowhere to report a failing debug output
}

void WriteToOutput(const std::string& line) {
    // Looked up for each message, so a changed target applies from the next one.
    const auto target = GetEnvironment("TVN_DEBUG_OUTPUT");
    if (!target || target->empty()) return;
    if (*target == "stderr") {
        WriteAll(STDERR_FILENO, line);
        return;
    }
    OutputFile& file = posix::Immortal<OutputFile>();
    const std::lock_guard lock(file.mutex);
    // A failed open leaves the descriptor invalid, so the next message tries again even under the
    // same name.
    if (!file.fd.valid() || file.path != *target) {
        file.fd =
            posix::UniqueFd(open(target->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
        file.path = *target;
    }
    if (file.fd.valid()) WriteAll(file.fd.get(), line);
}

}  // namespace

void DebugOutput(std::string_view message) {
    std::string_view text = message;
    // Only one newline is dropped: "a" and "a\n" both give the line "a", while "a\n\n" keeps one
    // inside.
    if (text.ends_with('\n')) text.remove_suffix(1);
    WriteToOutput(std::string(text) + "\n");
    // Held through the whole loop, so no capture can be destroyed while its lines are being added
    // to.
    const std::lock_guard lock(ActiveCaptures().mutex);
    for (CapturedLines* capture : ActiveCaptures().active) {
        const std::lock_guard capture_lock(capture->mutex);
        capture->lines.emplace_back(text);
    }
}

struct DebugCapture::Impl : CapturedLines {};

void DebugOutputWide(std::u16string_view message) {
    DebugOutput(Utf16ToUtf8(message));
}

DebugCapture::DebugCapture() : impl_(std::make_unique<Impl>()) {
    const std::lock_guard lock(ActiveCaptures().mutex);
    ActiveCaptures().active.push_back(impl_.get());
}

DebugCapture::~DebugCapture() {
    // Waits for a delivery in progress; impl_ is freed only after this body, when the list no
    // longer points to it.
    const std::lock_guard lock(ActiveCaptures().mutex);
    std::erase(ActiveCaptures().active, impl_.get());
}

std::vector<std::string> DebugCapture::Lines() const {
    const std::lock_guard lock(impl_->mutex);
    // The copy is made before the lock is released, so later messages do not alter the caller's
    // list.
    return impl_->lines;
}

bool DebugCapture::Contains(std::string_view line) const {
    const std::lock_guard lock(impl_->mutex);
    return std::find(impl_->lines.begin(), impl_->lines.end(), line) != impl_->lines.end();
}

void DebugCapture::Clear() {
    const std::lock_guard lock(impl_->mutex);
    impl_->lines.clear();
}

}  // namespace tvn::platform
