#include "interrupt.h"

#include <atomic>
#include <csignal>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tvnhost {
namespace {

// What asked for the stop, first come.
enum class Source : int { kNone, kCtrlC, kTerm, kHangUp, kCtrlBreak, kConsoleClosed };

std::atomic<int> interrupts{0};
std::atomic<int> first_source{static_cast<int>(Source::kNone)};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");
#if defined(_WIN32)
// Set by RunEnded; never closed, as the handler's thread may still wait on it at the end.
HANDLE run_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
#endif

// Counts one request; the number of requests so far.
int Count(Source source) {
    int none = static_cast<int>(Source::kNone);
    first_source.compare_exchange_strong(none, static_cast<int>(source));
    return interrupts.fetch_add(1) + 1;
}

extern "C" void OnInterrupt(int signal_number) {
    Source source = Source::kCtrlC;
    if (signal_number == SIGTERM) source = Source::kTerm;
#if defined(SIGHUP)
    if (signal_number == SIGHUP) source = Source::kHangUp;
#endif
    if (Count(source) >= 2) {
        std::signal(signal_number, SIG_DFL);
    } else {
        std::signal(signal_number, OnInterrupt);  // Windows resets the handler after each signal
    }
}

}  // namespace

void InstallInterruptHandler() {
    interrupts.store(0);
    first_source.store(static_cast<int>(Source::kNone));
#if defined(_WIN32)
    if (run_ended != nullptr) ResetEvent(run_ended);
    // The console's events, Ctrl-C among them, come to the console handler.
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    std::signal(SIGINT, OnInterrupt);
#endif
    std::signal(SIGTERM, OnInterrupt);
#if defined(SIGHUP)
    std::signal(SIGHUP, OnInterrupt);
#endif
}

#if defined(_WIN32)
// Runs on a thread of its own. Ctrl-C and Ctrl-Break are handled here and the process goes on;
// for a closing console (or a logoff or shutdown) Windows ends the process once this returns,
// so it returns when the run is complete, or when the system's grace time is nearly over.
int __stdcall OnConsoleEvent(unsigned long event) {
    constexpr DWORD kGraceMs = 4500;  // Windows gives a closing console's process 5 s
    switch (event) {
        case CTRL_C_EVENT:
            return Count(Source::kCtrlC) <= 2 ? TRUE : FALSE;
        case CTRL_BREAK_EVENT:
            return Count(Source::kCtrlBreak) <= 2 ? TRUE : FALSE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            Count(Source::kConsoleClosed);
            if (run_ended != nullptr) WaitForSingleObject(run_ended, kGraceMs);
            return TRUE;
        default:
            break;
    }
    return FALSE;
}
#endif

int InterruptCount() {
    return interrupts.load();
}

std::string InterruptName() {
    switch (static_cast<Source>(first_source.load())) {
        case Source::kTerm:
            return "SIGTERM";
        case Source::kHangUp:
            return "SIGHUP";
        case Source::kCtrlBreak:
            return "Ctrl-Break";
        case Source::kConsoleClosed:
            return "the console closing";
        case Source::kNone:
        case Source::kCtrlC:
            break;
    }
    return "Ctrl-C";
}

void RunEnded() {
#if defined(_WIN32)
    if (run_ended != nullptr) SetEvent(run_ended);
#endif
}

}  // namespace tvnhost
