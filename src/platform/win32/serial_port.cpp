#include "platform/serial_port.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/unique_handle.h"

namespace tvn::platform {

struct SerialPort::Impl {
    win32::UniqueHandle device;
    // Manual-reset event that each Read on this port uses for its wait, so two reads must not
    // overlap in time.
    win32::UniqueHandle read_done;
};

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& device, uint32_t baud_rate,
                                             OpenFailure& failure) {
    failure = OpenFailure::kCannotOpen;
    const DWORD attributes = GetFileAttributesA(device.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = OpenFailure::kNotADevice;
        return nullptr;
    }
    win32::UniqueHandle file(CreateFileA(device.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OVERLAPPED, nullptr));
    win32::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!file.valid() || !event.valid()) return nullptr;
    const DWORD type = GetFileType(file.get());
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        failure = OpenFailure::kNotADevice;
        return nullptr;
    }
    // A COM port: line settings, and reads that return as soon as a byte is there. Other
    // devices (a pipe) refuse both and are read as they are.
    DCB line{};
    line.DCBlength = sizeof line;
    if (GetCommState(file.get(), &line)) {
        line.BaudRate = baud_rate;
        line.ByteSize = 8;
        line.Parity = NOPARITY;
        line.StopBits = ONESTOPBIT;
        line.fBinary = TRUE;
        line.fOutxCtsFlow = FALSE;
        line.fOutxDsrFlow = FALSE;
        line.fDtrControl = DTR_CONTROL_ENABLE;
        line.fRtsControl = RTS_CONTROL_ENABLE;
        line.fInX = FALSE;
        line.fOutX = FALSE;
        if (!SetCommState(file.get(), &line)) {
            failure = OpenFailure::kBaudRate;
            return nullptr;
        }
        COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, 100, 0, 0};
        SetCommTimeouts(file.get(), &timeouts);
    }
    failure = OpenFailure::kNone;
    auto impl = std::make_unique<Impl>();
    impl->device = std::move(file);
    impl->read_done = std::move(event);
    return std::unique_ptr<SerialPort>(new SerialPort(std::move(impl)));
}

SerialPort::SerialPort(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SerialPort::~SerialPort() = default;

SerialPort::ReadResult SerialPort::Read(uint8_t* buffer, std::size_t size, uint32_t timeout_ms,
                                        std::size_t& received) {
    received = 0;
    OVERLAPPED reading{};
    reading.hEvent = impl_->read_done.get();
    ResetEvent(reading.hEvent);
    DWORD count = 0;
    // ReadFile counts in DWORD, so a larger buffer is filled only in part; received tells the
    // caller how much.
    const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (!ReadFile(impl_->device.get(), buffer, wanted, &count, &reading)) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) return ReadResult::kClosed;
        if (WaitForSingleObject(reading.hEvent, timeout_ms) != WAIT_OBJECT_0) {
            // Cancelling only asks for the end of the read. Until it is really over, the system
            // may still write to buffer and to the OVERLAPPED on this stack frame, so the function
            // must not return yet.
            CancelIo(impl_->device.get());
        }
        // Waits for the cancelled read too, which may still have received bytes.
        if (!GetOverlappedResult(impl_->device.get(), &reading, &count, TRUE)) {
            return GetLastError() == ERROR_OPERATION_ABORTED ? ReadResult::kTimeout
                                                             : ReadResult::kClosed;
        }
    }
    received = count;
    return count > 0 ? ReadResult::kData : ReadResult::kTimeout;
}

struct SerialLineEnd::Impl {
    win32::UniqueHandle pipe;
    std::string device;
    bool connected = false;
};

std::unique_ptr<SerialLineEnd> SerialLineEnd::Create() {
    static std::atomic<unsigned> next{0};
    auto impl = std::make_unique<Impl>();
    // The process id and a counter keep names apart: process 1234 gets endings 1234-0, then
    // 1234-1.
    impl->device = "\\\\.\\pipe\\tvn-serial-line-" + std::to_string(GetCurrentProcessId()) + "-" +
                   std::to_string(next++);
    impl->pipe = win32::UniqueHandle(CreateNamedPipeA(impl->device.c_str(), PIPE_ACCESS_OUTBOUND,
                                                      PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                                      nullptr));
    if (!impl->pipe.valid()) return nullptr;
    return std::unique_ptr<SerialLineEnd>(new SerialLineEnd(std::move(impl)));
}

SerialLineEnd::SerialLineEnd(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SerialLineEnd::~SerialLineEnd() = default;

const std::string& SerialLineEnd::DevicePath() const {
    return impl_->device;
}

bool SerialLineEnd::Write(std::string_view bytes) {
    if (!impl_->connected) {
        // Blocks until a reader opens the pipe. ERROR_PIPE_CONNECTED means that the reader came
        // before this call, which is just as good.
        if (!ConnectNamedPipe(impl_->pipe.get(), nullptr) &&
            GetLastError() != ERROR_PIPE_CONNECTED) {
            return false;
        }
        impl_->connected = true;
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(impl_->pipe.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) ||
            written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace tvn::platform
