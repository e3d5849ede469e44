#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace tvnhost {

// Lets the grabs of several cameras begin together: each arrives once its acquisition has
// started and waits until all have, or until one gave up (it could not start), in which case
// none goes on.
class StartGate {
public:
    explicit StartGate(std::size_t participants) : waiting_for_(participants) {}

    // Waits for the others; true when every participant arrived, false when one withdrew.
    bool Arrive();
    // Gives up: the others, waiting or still to come, are told not to go on. After every
    // participant arrived it changes nothing.
    void Withdraw();

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::size_t waiting_for_;
    bool withdrawn_ = false;
};

}  // namespace tvnhost
