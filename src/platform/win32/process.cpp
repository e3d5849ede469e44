#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <string_view>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace tvn::platform {

struct ChildProcess::Impl {
    win32::UniqueHandle process;
    // Empty until a Wait has seen the child end; from then on it answers without asking the
    // system.
    std::optional<int> exit_code;
};

namespace {

// The exit code a killed child reports: the one POSIX reports for a kill (128 plus SIGKILL), so
// that both systems report a kill alike.
constexpr UINT kKilledExitCode = 128 + 9;

// One argument quoted so that the child's C runtime splits it back unchanged: backslashes
// are literal unless they precede a quote, where each one must be doubled.
void AppendQuoted(std::wstring& command_line, const std::wstring& argument) {
    if (!command_line.empty()) command_line += L' ';
    // An empty argument must take the quoted path, or it would vanish from the command line.
    // Without blanks or quotes, backslashes need no care.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        command_line += argument;
        return;
    }
    command_line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // The held-back backslashes are written once the next character is known. One backslash
        // before a quote becomes three and the quote, which reads back as one backslash and a
        // literal quote; one before a letter stays one.
        command_line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        command_line += c;
    }
    // Backslashes at the end stand before the closing quote, so they are doubled; otherwise the
    // last would escape it and the argument would run on into the next.
    command_line.append(backslashes * 2, L'\\');
    command_line += L'"';
}

// The name part of an environment entry; entries of the hidden per-drive folders begin
// with '=' themselves.
std::wstring_view EntryName(std::wstring_view entry) {
    // The search starts at position 1, so "=C:=C:\work" yields the name "=C:" and not an empty
    // one.
    return entry.substr(0, entry.find(L'=', 1));
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    // TRUE ignores case, as Windows does for variable names: Path and PATH are the same variable.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool NameBefore(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
}

// This process's environment with the additions replacing variables of the same name, as the
// sorted, doubly terminated block that CreateProcessW takes.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& added) {
    std::vector<std::wstring> entries;
    for (const auto& [name, value] : added) {
        std::wstring entry = win32::Widen(name) + L'=' + win32::Widen(value);
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& other) {
            return SameName(EntryName(other), EntryName(entry));
        });
        // Of two additions with the same name, the later one wins.
        if (same != entries.end()) {
            *same = std::move(entry);
        } else {
            entries.push_back(std::move(entry));
        }
    }
    // The additions fill the front of the list; inherited entries go behind them and are compared
    // with this front part only.
    const std::size_t added_count = entries.size();
    if (wchar_t* current = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring_view name = EntryName(entry);
            // Computed anew on each pass, because emplace_back may move the entries and invalidate
            // iterators.
            const auto end = entries.begin() + static_cast<std::ptrdiff_t>(added_count);
            if (std::none_of(entries.begin(), end,
                             [&](const auto& other) { return SameName(EntryName(other), name); })) {
                entries.emplace_back(entry);
            }
        }
        FreeEnvironmentStringsW(current);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return NameBefore(EntryName(a), EntryName(b));
    });
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry;
        // Each entry ends with a zero and one more closes the block: A=1, zero, B=2, zero, zero.
        block += L'\0';
    }
    block += L'\0';
    return block;
}

win32::UniqueHandle InheritableCopy(HANDLE handle) {
    HANDLE copy = nullptr;
    // A process may have no such standard handle; the child then gets none either.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        return {};
    }
    return win32::UniqueHandle(copy);
}

win32::UniqueHandle OpenOutputFile(const std::string& path) {
    // TRUE makes the handle inheritable; without it the child could not use the file.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return win32::UniqueHandle(CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
}

// Children inherit every inheritable handle that exists while they are created: spawns take
// turns, so that no child receives another child's redirection files.
std::mutex g_spawn_lock;

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Spawn(const std::string& program,
                                                  const Options& options) {
    const std::wstring wide_program = win32::Widen(program);
    std::wstring command_line;
    AppendQuoted(command_line, wide_program);
    for (const auto& argument : options.arguments)
        AppendQuoted(command_line, win32::Widen(argument));
    std::wstring environment = EnvironmentBlock(options.environment);

    // Declared before the handles, so it is destroyed after them: the inheritable copies are
    // closed before another spawn can start.
    const std::lock_guard lock(g_spawn_lock);
    win32::UniqueHandle input = InheritableCopy(GetStdHandle(STD_INPUT_HANDLE));
    win32::UniqueHandle output = options.stdout_path.empty()
                                     ? InheritableCopy(GetStdHandle(STD_OUTPUT_HANDLE))
                                     : OpenOutputFile(options.stdout_path);
    win32::UniqueHandle error;
    if (options.stderr_path.empty()) {
        error = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
    } else if (options.stderr_path == options.stdout_path) {
        error = InheritableCopy(output.get());  // one file, one file position
    } else {
        error = OpenOutputFile(options.stderr_path);
    }
    // A standard stream that is missing is accepted, but a requested file that cannot be opened
    // stops the spawn.
    if ((!options.stdout_path.empty() && !output.valid()) ||
        (!options.stderr_path.empty() && !error.valid())) {
        return nullptr;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = error.get();
    PROCESS_INFORMATION created{};
    // The program is given as a path of its own, so PATH is not searched. The command line must be
    // a writable buffer, since CreateProcessW may change it, and the flag is needed because the
    // environment block is UTF-16.
    if (!CreateProcessW(wide_program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                        &created)) {
        return nullptr;
    }
    // Both handles belong to the caller; the thread's is not needed, and closing it does not stop
    // the thread.
    CloseHandle(created.hThread);
    auto impl = std::make_unique<Impl>();
    impl->process = win32::UniqueHandle(created.hProcess);
    return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(impl)));
}

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ChildProcess::~ChildProcess() {
    // A child that is still running does not outlive its object: it is killed, and the wait lasts
    // until it is really gone.
    if (!Wait(0)) {
        Kill();
        WaitForSingleObject(impl_->process.get(), INFINITE);
    }
}

std::optional<int> ChildProcess::Wait(uint32_t timeout_ms) {
    if (impl_->exit_code) return impl_->exit_code;
    // An empty result means still running after timeout_ms, or a failed wait.
    if (WaitForSingleObject(impl_->process.get(), timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(impl_->process.get(), &code)) return std::nullopt;
    impl_->exit_code = static_cast<int>(code);
    return impl_->exit_code;
}

void ChildProcess::Kill() {
    if (!impl_->exit_code) TerminateProcess(impl_->process.get(), kKilledExitCode);
}
}  // namespace tvn::platform
