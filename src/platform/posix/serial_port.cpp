/*
 * Reads from a serial device with a timeout, and creates pseudo-terminals whose master side this
 * process writes to. Opening a device puts it into raw mode at the chosen speed, after which each
 * read waits in poll and makes a single read call. The path of a created pseudo-terminal can be
 * opened like that of a real device, so bytes written to the master arrive at its reader.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/unique_fd.h"

namespace tvn::platform {

namespace {

speed_t SpeedOf(uint32_t baud_rate) {
    switch (baud_rate) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            // A rate not listed above falls back to 4800 rather than failing.
            return B4800;
    }
}

}  // namespace

struct SerialPort::Impl {
    posix::UniqueFd fd;
};

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& device, uint32_t baud_rate) {
    // Nonblocking mode keeps the open from waiting for a carrier and makes a read without data
    // return at once. O_NOCTTY keeps the device from becoming the controlling terminal.
    posix::UniqueFd fd(::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return nullptr;
    termios settings{};
    // A path that is no terminal fails here and is used without line settings.
    if (::tcgetattr(fd.get(), &settings) == 0) {
        ::cfmakeraw(&settings);
        // CLOCAL ignores the modem control lines and CREAD enables the receiver.
        settings.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&settings, SpeedOf(baud_rate));
        ::cfsetospeed(&settings, SpeedOf(baud_rate));
        ::tcsetattr(fd.get(), TCSANOW, &settings);
    }
    auto impl = std::make_unique<Impl>();
    impl->fd = std::move(fd);
    return std::unique_ptr<SerialPort>(new SerialPort(std::move(impl)));
}

SerialPort::SerialPort(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SerialPort::~SerialPort() = default;

SerialPort::ReadResult SerialPort::Read(uint8_t* buffer, std::size_t size, uint32_t timeout_ms,
                                        std::size_t& received) {
    received = 0;
    pollfd waiting{impl_->fd.get(), POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(timeout_ms));
    // A signal also ends the wait as a timeout, so this result can come before the time is up.
    if (ready == 0 || (ready < 0 && errno == EINTR)) return ReadResult::kTimeout;
    if (ready < 0) return ReadResult::kClosed;
    // Poll also wakes for a hangup or an error; the result of the read tells those from data.
    const ssize_t count = ::read(impl_->fd.get(), buffer, size);
    if (count > 0) {
        received = static_cast<std::size_t>(count);
        return ReadResult::kData;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return ReadResult::kTimeout;
    // The far end of a pseudo-terminal has gone (EIO) or the device ended.
    return ReadResult::kClosed;
}

struct SerialLineEnd::Impl {
    posix::UniqueFd master;
    std::string device;
};

std::unique_ptr<SerialLineEnd> SerialLineEnd::Create() {
    posix::UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    // Both calls must succeed before the other side can be opened by its name.
    if (!master.valid() || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
        return nullptr;
    }
    char name[128];
    if (::ptsname_r(master.get(), name, sizeof name) != 0) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->master = std::move(master);
    impl->device = name;
    return std::unique_ptr<SerialLineEnd>(new SerialLineEnd(std::move(impl)));
}

SerialLineEnd::SerialLineEnd(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SerialLineEnd::~SerialLineEnd() = default;

const std::string& SerialLineEnd::DevicePath() const {
    return impl_->device;
}

bool SerialLineEnd::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(impl_->master.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // One write may take just part of the bytes, so the loop goes on with the rest. On
        // failure, earlier parts may already have been sent.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace tvn::platform
