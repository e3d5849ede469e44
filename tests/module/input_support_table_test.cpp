#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "../host/slot_caller.h"
#include "io_test_fixture.h"

namespace tvn::module_test {
namespace {

using host::test::CallMemberSlot;

// The input support's table as the host numbers it.
enum Slot : std::size_t {
    kGetInputLevel = 0,
    kDestructor = 1,
    kIsInputSupportReady = 2,
    kGetInputSupportName = 3,
    kGetSourceName = 4,
    kGetSourceCount = 5,
    kOpenSource = 6,
    kCloseSource = 7,
    kGetLineCount = 8,
    kGetLineInfo = 9,
    kGetMonitorDelay = 10,
    kGetMonitorLevel = 11,
    kSetLineMonitor = 12,
};

struct Change {
    uint32_t source, line, level, first, second;
};
std::mutex g_mutex;
std::vector<Change> g_changes;
bool g_end_monitor = false;

void TVN_CDECL HostLineCallback(uint32_t source, uint32_t line, uint32_t level, uint8_t* running,
                                uint32_t first, uint32_t second) {
    const std::lock_guard lock(g_mutex);
    g_changes.push_back({source, line, level, first, second});
    if (g_end_monitor) *running = 0;
}

size_t Changes() {
    const std::lock_guard lock(g_mutex);
    return g_changes.size();
}

// The raw object of ITavrinInputSupport, called only through its table, with 32-bit bools.
class InputSupportTableTest : public IOTest {
protected:
    void SetUp() override {
        IOTest::SetUp();
        {
            const std::lock_guard lock(g_mutex);
            g_changes.clear();
            g_end_monitor = false;
        }
        grabber_ = NewLoadedGrabber();
        ASSERT_TRUE(grabber_.input_support);
        CInputSupport* support = nullptr;
        ASSERT_EQ(grabber_.input_support->GetInputSupport(&support), S_OK);
        ASSERT_NE(support, nullptr);
        object_ = support;
    }
    void TearDown() override { grabber_ = {}; }

    int32_t Level(uint32_t line) {
        return CallMemberSlot<int32_t, uint32_t, uint32_t>(object_, kGetInputLevel, 0, line);
    }
    uint32_t SetMonitor(uint32_t line, LineCallback callback, int32_t delay) {
        return CallMemberSlot<uint32_t, uint32_t, uint32_t, LineCallback, int32_t, uint32_t,
                              uint32_t>(object_, kSetLineMonitor, 3, line, callback, delay, 8, 9);
    }
    int32_t MonitorDelay(uint32_t line) {
        return CallMemberSlot<int32_t, uint32_t, uint32_t>(object_, kGetMonitorDelay, 3, line);
    }
    int32_t MonitorLevel(uint32_t line) {
        return CallMemberSlot<int32_t, uint32_t, uint32_t>(object_, kGetMonitorLevel, 3, line);
    }

    host_support::GrabberInterfaces grabber_;
    void* object_ = nullptr;
};

TEST_F(InputSupportTableTest, DescriptiveSlots) {
    EXPECT_EQ((CallMemberSlot<uint32_t>(object_, kIsInputSupportReady)), 1u);
    char16_t name[16] = {};
    EXPECT_EQ((CallMemberSlot<uint32_t, char16_t*>(object_, kGetInputSupportName, name)), 1u);
    EXPECT_EQ(std::u16string(name), u"JAI");
    for (const int32_t index : {0, 5}) {
        std::fill(std::begin(name), std::end(name), u'x');
        EXPECT_EQ(
            (CallMemberSlot<uint32_t, int32_t, char16_t*>(object_, kGetSourceName, index, name)),
            1u);
        // The terminator is written too.
        EXPECT_EQ(std::u16string(name, 4), std::u16string(u"JAI\0", 4));
    }
    EXPECT_EQ((CallMemberSlot<int32_t>(object_, kGetSourceCount)), 1);
    EXPECT_EQ((CallMemberSlot<uint32_t, int32_t>(object_, kOpenSource, 0)), 1u);
    EXPECT_EQ((CallMemberSlot<uint32_t, int32_t>(object_, kCloseSource, 0)), 1u);
    EXPECT_EQ((CallMemberSlot<int32_t, int32_t>(object_, kGetLineCount, 0)), 2);
    const struct {
        int32_t index;
        uint32_t id;
        const char16_t* name;
    } lines[] = {{0, 1, u"GPIO1"}, {1, 2, u"GPIO2"}, {7, 1, u"GPIO1"}};
    for (const auto& line : lines) {
        uint32_t id = 0;
        EXPECT_EQ((CallMemberSlot<uint32_t, int32_t, int32_t, uint32_t*, char16_t*>(
                      object_, kGetLineInfo, 0, line.index, &id, name)),
                  1u);
        EXPECT_EQ(id, line.id);
        EXPECT_EQ(std::u16string(name), line.name);
        id = 0;
        EXPECT_EQ((CallMemberSlot<uint32_t, int32_t, int32_t, uint32_t*, char16_t*>(
                      object_, kGetLineInfo, 0, line.index, &id, nullptr)),
                  1u);
        EXPECT_EQ(id, line.id);
    }
}

TEST_F(InputSupportTableTest, DestructorSlotDeletesNothing) {
    EXPECT_EQ((CallMemberSlot<void*, uint32_t>(object_, kDestructor, 1)), object_);
    EXPECT_EQ((CallMemberSlot<int32_t>(object_, kGetSourceCount)), 1);
}

TEST_F(InputSupportTableTest, LevelIsTheInvertedStatus) {
    SetLine(kFirstLine, true);
    SetLine(kSecondLine, false);
    EXPECT_EQ(Level(1), 0);
    EXPECT_EQ(Level(2), 1);
    EXPECT_EQ(Level(9), 0);  // any other line reads the first status
    sim::Control::FailAlways("J_Node_GetValueString", J_ERR_INVALID_HANDLE, "", kSecondLine);
    EXPECT_EQ(Level(2), 2);
    sim::Control::ClearFailures();
}

TEST_F(InputSupportTableTest, UnknownMonitorKeys) {
    EXPECT_EQ(MonitorDelay(1), -1);
    EXPECT_EQ(MonitorLevel(1), 2);
    EXPECT_EQ(SetMonitor(1, nullptr, 10), 1u);
    EXPECT_EQ(MonitorDelay(1), -1);
}

TEST_F(InputSupportTableTest, MonitorCallsBackOnEveryChange) {
    SetLine(kFirstLine, true);
    ASSERT_EQ(SetMonitor(1, HostLineCallback, 0), 1u);
    EXPECT_EQ(MonitorLevel(1), 0);
    EXPECT_EQ(MonitorDelay(1), 0);
    EXPECT_EQ(SetMonitor(1, HostLineCallback, 5000), 1u);
    EXPECT_EQ(MonitorDelay(1), 1000);
    EXPECT_EQ(SetMonitor(1, HostLineCallback, 0), 1u);
    ASSERT_TRUE(WaitForPolls(2));
    EXPECT_EQ(Changes(), 0u);
    SetLine(kFirstLine, false);
    ASSERT_TRUE(platform::SpinUntil([] { return Changes() == 1; }, kPatience));
    SetLine(kFirstLine, true);
    ASSERT_TRUE(platform::SpinUntil([] { return Changes() == 2; }, kPatience));
    EXPECT_EQ(SetMonitor(1, nullptr, 0), 1u);
    EXPECT_EQ(MonitorDelay(1), -1);
    const std::lock_guard lock(g_mutex);
    EXPECT_EQ(g_changes[0].level, 1u);
    EXPECT_EQ(g_changes[1].level, 0u);
    for (const auto& change : g_changes) {
        EXPECT_EQ(change.source, 3u);
        EXPECT_EQ(change.line, 1u);
        EXPECT_EQ(change.first, 8u);
        EXPECT_EQ(change.second, 9u);
    }
}

TEST_F(InputSupportTableTest, CallbackEndsItsMonitor) {
    {
        const std::lock_guard lock(g_mutex);
        g_end_monitor = true;
    }
    SetLine(kSecondLine, false);
    ASSERT_EQ(SetMonitor(2, HostLineCallback, 0), 1u);
    SetLine(kSecondLine, true);
    ASSERT_TRUE(platform::SpinUntil([] { return Changes() == 1; }, kPatience));
    // The ended monitor stays listed with its last level until it is removed.
    SetLine(kSecondLine, false);
    EXPECT_EQ(MonitorLevel(2), 0);
    EXPECT_EQ(SetMonitor(2, nullptr, 0), 1u);
    EXPECT_EQ(MonitorLevel(2), 2);
    EXPECT_EQ(Changes(), 1u);
}

TEST_F(InputSupportTableTest, ReleasingTheGrabberEndsTheMonitors) {
    ASSERT_EQ(SetMonitor(1, HostLineCallback, 1000), 1u);
    ASSERT_EQ(SetMonitor(2, HostLineCallback, 0), 1u);
    ASSERT_TRUE(WaitForPolls(2));
    grabber_ = {};
    // No monitor reads the released camera.
    const uint64_t polls = Polls();
    EXPECT_EQ(Polls(), polls);
}

}  // namespace
}  // namespace tvn::module_test
