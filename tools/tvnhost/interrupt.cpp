/*
 * Counts stop signals and keeps the number of the first, in lock-free atomics because a handler
 * can interrupt other code at any point. The handler does no stopping itself; callers read the two
 * values and act on them.
 */
#include "interrupt.h"

#include <atomic>
#include <csignal>

namespace tvnhost {
namespace {

std::atomic<int> interrupts{0};
std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

extern "C" void OnInterrupt(int signal_number) {
    int none = 0;
    // Stored only while still 0: SIGINT followed by SIGTERM still reports SIGINT.
    first_signal.compare_exchange_strong(none, signal_number);
    if (interrupts.fetch_add(1) + 1 >= 2) {
        std::signal(signal_number, SIG_DFL);
    } else {
        std::signal(signal_number, OnInterrupt);  // Windows resets the handler after each signal
    }
}

}  // namespace

void InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
#if defined(SIGHUP)
    std::signal(SIGHUP, OnInterrupt);
#endif
}

int InterruptCount() {
    return interrupts.load();
}

int InterruptSignal() {
    return first_signal.load();
}

}  // namespace tvnhost
