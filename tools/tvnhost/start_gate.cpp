/*
 * A countdown under one mutex: arrivals lower it and sleep until it reaches zero or a withdrawal,
 * which is never undone, wakes them.
 */
#include "start_gate.h"

namespace tvnhost {

bool StartGate::Arrive() {
    std::unique_lock<std::mutex> lock(lock_);
    if (waiting_for_ > 0 && !withdrawn_) --waiting_for_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return waiting_for_ == 0 || withdrawn_; });
    return waiting_for_ == 0;
}

void StartGate::Withdraw() {
    std::lock_guard<std::mutex> lock(lock_);
    if (waiting_for_ == 0) return;
    withdrawn_ = true;
    changed_.notify_all();
}

}  // namespace tvnhost
