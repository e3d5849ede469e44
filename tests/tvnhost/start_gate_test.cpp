// The grabs of several cameras begin together, or not at all when one cannot start.
#include "start_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tvnhost {
namespace {

TEST(StartGateTest, NoneGoesOnBeforeTheLastArrives) {
    constexpr int kOthers = 3;
    StartGate gate(kOthers + 1);
    std::atomic<int> through{0};
    std::atomic<int> answered_true{0};
    std::vector<std::thread> others;
    others.reserve(kOthers);
    for (int i = 0; i < kOthers; ++i) {
        others.emplace_back([&] {
            const bool go = gate.Arrive();
            ++through;
            if (go) ++answered_true;
        });
    }
    // Whatever the others have reached, none may have passed: the last has not arrived.
    EXPECT_EQ(through, 0);
    EXPECT_TRUE(gate.Arrive());
    for (std::thread& t : others) t.join();
    EXPECT_EQ(answered_true, kOthers);
    // Once all arrived, a withdrawal changes nothing.
    gate.Withdraw();
}

TEST(StartGateTest, AWithdrawalReleasesTheWaitingAndRefusesTheLate) {
    StartGate gate(3);
    std::atomic<int> refused{0};
    std::thread waiting([&] {
        if (!gate.Arrive()) ++refused;
    });
    gate.Withdraw();
    waiting.join();
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(gate.Arrive());
}

TEST(StartGateTest, OneParticipantGoesOnAtOnce) {
    StartGate gate(1);
    EXPECT_TRUE(gate.Arrive());
}

}  // namespace
}  // namespace tvnhost
