#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tvn::platform {

// A serial device opened for reading (a COM port on Windows, a tty on POSIX), set to 8 data
// bits, no parity, one stop bit, no flow control, raw. Another character device or a pipe is
// read as it is.
class SerialPort {
public:
    enum class OpenFailure {
        kNone,
        kCannotOpen,  // missing, refused, busy
        kNotADevice,  // a folder, a regular file: neither a character device nor a pipe
        kBaudRate,    // a serial line that cannot be set to the baud rate
    };
    // nullptr when the device cannot be opened and used; `failure` says why.
    static std::unique_ptr<SerialPort> Open(const std::string& device, uint32_t baud_rate,
                                            OpenFailure& failure);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    enum class ReadResult { kData, kTimeout, kClosed };
    // Waits up to timeout_ms for bytes and reads what is there, at most `size`, into `buffer`;
    // `received` is their count. kClosed when the device failed or its other end has gone.
    ReadResult Read(uint8_t* buffer, std::size_t size, uint32_t timeout_ms, std::size_t& received);

private:
    struct Impl;
    explicit SerialPort(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The far end of a serial line, for tests: a pseudo-terminal on POSIX, a named pipe on
// Windows. DevicePath() is what SerialPort::Open opens.
class SerialLineEnd {
public:
    static std::unique_ptr<SerialLineEnd> Create();
    ~SerialLineEnd();
    SerialLineEnd(const SerialLineEnd&) = delete;
    SerialLineEnd& operator=(const SerialLineEnd&) = delete;

    const std::string& DevicePath() const;
    // Writes all of `bytes`; false on failure. On Windows the first write waits until the
    // device has been opened.
    bool Write(std::string_view bytes);

private:
    struct Impl;
    explicit SerialLineEnd(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tvn::platform
