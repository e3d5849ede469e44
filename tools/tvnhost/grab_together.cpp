/*
 * Runs one grab session per camera, each on its own thread, and ties them together through a start
 * gate and a shared end flag. LimitsFor must supply each session's limits before Run, and this
 * object must outlive their use, since the callbacks point back into it. Once a session ends or
 * fails it sets the flag, which the others see through their stop signal.
 */
#include "grab_together.h"

#include <exception>
#include <memory>
#include <string>

#include "host_error.h"
#include "platform/thread.h"

namespace tvnhost {
namespace {

constexpr uint32_t kTickMs = 100;

}  // namespace

GrabTogether::GrabTogether(std::size_t cameras) : gate_(cameras) {}

GrabLimits GrabTogether::LimitsFor(const GrabLimits& limits) {
    GrabLimits joint = limits;
    joint.started = [this] { return gate_.Arrive(); };
    joint.stop_signal = [this, own = limits.stop_signal] {
        return ended_.load() || (own && own());
    };
    joint.one_at_a_time = &one_at_a_time_;
    return joint;
}

void GrabTogether::Ended(std::size_t index) {
    bool expected = false;
    if (ended_.compare_exchange_strong(expected, true)) first_to_end_ = index;
}

std::optional<std::size_t> GrabTogether::first_to_end() const {
    if (!ended_) return std::nullopt;
    return first_to_end_.load();
}

std::vector<GrabResult> GrabTogether::Run(const std::vector<GrabSession*>& sessions,
                                          const std::function<void()>& tick) {
    // Sized before any thread starts: each thread writes only its own element, so the vector needs
    // no lock but must not grow.
    std::vector<GrabResult> results(sessions.size());
    std::vector<std::unique_ptr<tvn::platform::Thread>> threads;
    const auto run = [&](std::size_t index) {
        try {
            results[index] = sessions[index]->Run();
        } catch (const HostError& error) {
            results[index].stop = GrabResult::Stop::kFailure;
            results[index].failure_code = error.code();
            results[index].failure = error.what();
        } catch (const std::exception& error) {
            results[index].stop = GrabResult::Stop::kFailure;
            results[index].failure_code = ExitCode::kFailure;
            results[index].failure = error.what();
        }
        // A grab that could not start keeps the others from going on; one that ended ends them.
        gate_.Withdraw();
        Ended(index);
    };
    for (std::size_t index = 0; index < sessions.size(); ++index) {
        auto thread = tvn::platform::Thread::Create([&run, index] { run(index); });
        if (!thread) {
            results[index].stop = GrabResult::Stop::kFailure;
            results[index].failure_code = ExitCode::kFailure;
            results[index].failure = "cannot start the thread of a camera's grab";
            // This session will never reach the gate, so its place is withdrawn here on its
            // behalf.
            gate_.Withdraw();
            Ended(index);
            continue;
        }
        threads.push_back(std::move(thread));
    }
    for (auto& thread : threads) {
        while (!thread->Join(kTickMs)) tick();
    }
    // Runs even when every join succeeded at once, so that tick sees the final state at least
    // once.
    tick();
    return results;
}

}  // namespace tvnhost
