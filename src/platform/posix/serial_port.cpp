#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/posix/unique_fd.h"

namespace tvn::platform {

namespace {

// Every rate this system's terminal interface names; nullopt for any other.
std::optional<speed_t> SpeedOf(uint32_t baud_rate) {
    struct Rate {
        uint32_t baud;
        speed_t speed;
    };
    static constexpr Rate kRates[] = {
        {50, B50},           {75, B75},     {110, B110},   {134, B134},     {150, B150},
        {200, B200},         {300, B300},   {600, B600},   {1200, B1200},   {1800, B1800},
        {2400, B2400},       {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
#ifdef B57600
        {57600, B57600},
#endif
#ifdef B115200
        {115200, B115200},
#endif
#ifdef B230400
        {230400, B230400},
#endif
#ifdef B460800
        {460800, B460800},
#endif
#ifdef B500000
        {500000, B500000},
#endif
#ifdef B576000
        {576000, B576000},
#endif
#ifdef B921600
        {921600, B921600},
#endif
#ifdef B1000000
        {1000000, B1000000},
#endif
#ifdef B1152000
        {1152000, B1152000},
#endif
#ifdef B1500000
        {1500000, B1500000},
#endif
#ifdef B2000000
        {2000000, B2000000},
#endif
#ifdef B2500000
        {2500000, B2500000},
#endif
#ifdef B3000000
        {3000000, B3000000},
#endif
#ifdef B3500000
        {3500000, B3500000},
#endif
#ifdef B4000000
        {4000000, B4000000},
#endif
    };
    for (const Rate& rate : kRates) {
        if (rate.baud == baud_rate) return rate.speed;
    }
    return std::nullopt;
}

// Sets a serial line raw at the rate; the settings are read back, since tcsetattr succeeds when
// any part of them was taken.
bool SetUpLine(int fd, termios settings, speed_t speed) {
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0 ||
        ::tcsetattr(fd, TCSANOW, &settings) != 0) {
        return false;
    }
    termios taken{};
    return ::tcgetattr(fd, &taken) == 0 && ::cfgetispeed(&taken) == speed &&
           ::cfgetospeed(&taken) == speed;
}

}  // namespace

struct SerialPort::Impl {
    posix::UniqueFd fd;
};

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& device, uint32_t baud_rate,
                                             OpenFailure& failure) {
    failure = OpenFailure::kCannotOpen;
    posix::UniqueFd fd(::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return nullptr;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return nullptr;
    if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        failure = OpenFailure::kNotADevice;
        return nullptr;
    }
    // A terminal is a serial line; another character device or a pipe has no line settings.
    termios settings{};
    if (::tcgetattr(fd.get(), &settings) == 0) {
        const auto speed = SpeedOf(baud_rate);
        if (!speed || !SetUpLine(fd.get(), settings, *speed)) {
            failure = OpenFailure::kBaudRate;
            return nullptr;
        }
    }
    failure = OpenFailure::kNone;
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
