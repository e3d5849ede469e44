#include "interrupt.h"

#include <atomic>
#include <csignal>

namespace tvnhost {
namespace {

std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free count");

extern "C" void OnInterrupt(int signal_number) {
    if (interrupts.fetch_add(1) + 1 >= 2) {
        std::signal(signal_number, SIG_DFL);
    } else {
        std::signal(signal_number, OnInterrupt);  // Windows resets the handler after each signal
    }
}

}  // namespace

void InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
}

int InterruptCount() {
    return interrupts.load();
}

}  // namespace tvnhost
