#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/event.h"
#include "platform/serial_port.h"
#include "platform/thread.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tvn::timesource_test {

// A file on which opening to read would wait for good, to name as a plug-in: a FIFO without a
// writer (under Windows, a named pipe). Should anything open the FIFO to read, a thread of its
// own opens the other end, so that the opener goes on (with nothing to read) and the test fails
// on Waited() instead of hanging.
class WaitingFile {
public:
    explicit WaitingFile(const std::filesystem::path& folder) {
#if defined(_WIN32)
        pipe_ = platform::SerialLineEnd::Create();
        if (pipe_) path_ = pipe_->DevicePath();
        (void)folder;
#else
        path_ = (folder / "plugin.fifo").string();
        std::filesystem::remove(path_);
        if (mkfifo(path_.c_str(), 0600) != 0) return;
        writer_ = platform::Thread::Create([this] {
            while (!done_) {
                const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {  // a reader waits at the other end
                    waited_ = true;
                    close(fd);
                }
                platform::SleepMilliseconds(1);
            }
        });
#endif
    }
    ~WaitingFile() {
        done_ = true;
        if (writer_) writer_->Join(platform::kInfinite);
#if !defined(_WIN32)
        std::filesystem::remove(path_);
#endif
    }
    WaitingFile(const WaitingFile&) = delete;
    WaitingFile& operator=(const WaitingFile&) = delete;

    bool Ready() const {
        return pipe_ != nullptr || writer_ != nullptr;
    }
    const std::string& Path() const {
        return path_;
    }
    // Something opened the FIFO to read and would have waited.
    bool Waited() const {
        return waited_;
    }

private:
    std::string path_;
    std::unique_ptr<platform::SerialLineEnd> pipe_;
    std::atomic<bool> done_{false};
    std::atomic<bool> waited_{false};
    std::unique_ptr<platform::Thread> writer_;
};

}  // namespace tvn::timesource_test
