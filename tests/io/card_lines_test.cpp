#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "../camera/camera_test_fixture.h"
#include "camera/camera_lines.h"
#include "camera/camera_session.h"
#include "com/scoped_bstr.h"
#include "platform/debug_output.h"
#include "sdk/sdk_test_support.h"

namespace tvn::camera_test {
namespace {

// The camera lines alone, over a camera session on the built-in camera, without a card.
class CameraLinesTest : public ::testing::Test {
protected:
    CameraLinesTest() { Open(sim::kDefaultCameraA); }
    ~CameraLinesTest() override { session_.Close(); }

    // Opens the camera and puts it in the session's place, as a camera switch does.
    void Open(const char* camera_id) {
        J_CameraHandle camera = nullptr;
        EXPECT_EQ(J_Camera_Open(factory_.get(), camera_id, &camera), J_OK) << camera_id;
        const auto held = session_.LockForChange();
        session_.Replace(camera, held);
    }

    sim::ScopedWorld world_;
    sim::test::Factory factory_;
    CameraSession session_;
    CameraLines lines_{session_};
};

TEST_F(CameraLinesTest, StoredValuesKeepTheirArguments) {
    lines_.SetStoredValuesA(1, 2, 3);
    lines_.SetStoredValuesB(4, 5, 6);
    int32_t first = 0, second = 0, third = 0;
    lines_.GetStoredValuesA(&first, &second, &third);
    EXPECT_EQ((std::tuple{first, second, third}), (std::tuple{1, 2, 3}));
    lines_.GetStoredValuesB(&first, &second, &third);
    EXPECT_EQ((std::tuple{first, second, third}), (std::tuple{4, 5, 6}));
}

TEST_F(CameraLinesTest, LevelNames) {
    EXPECT_EQ(lines_.GetLevelCount(), 2);
    for (const auto& [index, name] : {std::pair{0, u"Level Low"}, {1, u"Level High"}}) {
        BSTR text = nullptr;
        int32_t value = -1;
        lines_.GetLevelInfo(index, &text, &value);
        const auto owned = com::ScopedBstr::Adopt(text);
        EXPECT_EQ(owned.ToU16String(), name);
        EXPECT_EQ(value, index);
    }
    BSTR untouched = nullptr;
    int32_t value = 7;
    lines_.GetLevelInfo(2, &untouched, &value);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(value, 7);
}

// A line monitor's thread reads while the host's thread switches the camera back and forth:
// every read goes through an open camera, never through the one being closed.
TEST_F(CameraLinesTest, EveryReadGoesThroughAnOpenCamera) {
    std::atomic<bool> done{false};
    std::atomic<int> failed_reads{0};
    std::thread monitor([&] {
        while (!done.load()) {
            if (lines_.GetInputLevel(1) == 2) ++failed_reads;
        }
    });
    for (int round = 0; round < 50; ++round) {
        Open(round % 2 == 0 ? sim::kDefaultCameraB : sim::kDefaultCameraA);
    }
    done = true;
    monitor.join();
    EXPECT_EQ(failed_reads.load(), 0);
}

// The card's own line reads on the built-in camera, the status nodes set through the simulated
// SDK.
class CardLinesTest : public CameraTest {
protected:
    void SetUp() override {
        card_ = MakeCard();
        camera_ = card_->camera_id();
    }
    // ReadInputState for the line mask: its result and the state it wrote.
    std::pair<int32_t, uint32_t> Read(uint32_t line) {
        // The line has to be chosen first, because ReadInputState takes no mask of its own. The 99
        // is no expected state, so a successful read that wrote nothing would show up in the
        // comparison.
        card_->SetInputLine(line);
        uint32_t state = 99;
        const int32_t result = card_->ReadInputState(0, &state);
        return {result, state};
    }
    void SetLines(bool first, bool second) {
        sim::Control::SetLine(camera_, "Line0Status", first);
        sim::Control::SetLine(camera_, "Line1Status", second);
    }

    std::unique_ptr<CJAICard> card_;
    std::string camera_;
};

// The state carries the mask's own bit, not a plain 1: mask 2 with the second line on gives 2.
// Masks 3 and 0 name no single line, so the read succeeds with state 0 even when both lines are
// on.
TEST_F(CardLinesTest, ReadInputStateSetsTheWatchedLinesBit) {
    const struct {
        bool first, second;
        uint32_t line;
        uint32_t state;
    } cases[] = {{true, false, 1, 1}, {false, true, 1, 0}, {false, true, 2, 2},
                 {true, false, 2, 0}, {true, true, 3, 0},  {true, true, 0, 0}};
    for (const auto& c : cases) {
        SetLines(c.first, c.second);
        EXPECT_EQ(Read(c.line), (std::pair<int32_t, uint32_t>{1, c.state})) << c.line;
    }
}

TEST_F(CardLinesTest, OnlyTheWatchedLineIsRead) {
    sim::Control::ResetCalls();
    Read(1);
    EXPECT_EQ(sim::Control::Calls("J_Camera_GetNodeByName"), 1u);
    // Mask 7 selects neither line, so the node lookup count stays at the 1 left by the first read.
    Read(7);
    EXPECT_EQ(sim::Control::Calls("J_Camera_GetNodeByName"), 1u);
}

// With the first line on and the second off, mask 1 gives 0 and mask 2 gives 1. Mask 9 matches
// neither line and gives 0.
TEST_F(CardLinesTest, InputLevelIsTheInvertedStatus) {
    SetLines(true, false);
    EXPECT_EQ(card_->GetInputLevel(0, 1), 0);
    EXPECT_EQ(card_->GetInputLevel(0, 2), 1);
    EXPECT_EQ(card_->GetInputLevel(5, 9), 0);
}

TEST_F(CardLinesTest, MissingStatusNodeIsAFailedRead) {
    platform::DebugCapture capture;
    sim::Control::FailAlways("J_Camera_GetNodeByName", J_ERR_NODE_NOT_FOUND, "", "Line1Status");
    SetLines(true, true);
    EXPECT_EQ(Read(2).first, 0);
    EXPECT_TRUE(capture.Contains("Fail to read Node Line1Status -1004"));
    // Level 2 marks a failed read, distinct from the valid levels 0 and 1.
    EXPECT_EQ(card_->GetInputLevel(0, 2), 2);
    // The other line still reads.
    EXPECT_EQ(Read(1), (std::pair<int32_t, uint32_t>{1, 1}));
}

// Here the node is found but its value cannot be read, which logs a different message from a
// missing node and still ends in level 2.
TEST_F(CardLinesTest, UnreadableValueIsAFailedRead) {
    platform::DebugCapture capture;
    sim::Control::FailAlways("J_Node_GetValueString", J_ERR_INVALID_HANDLE, "", "Line0Status");
    EXPECT_EQ(Read(1).first, 0);
    EXPECT_TRUE(capture.Contains("Fail to Pin Line0Status -1001"));
    EXPECT_EQ(card_->GetInputLevel(0, 1), 2);
}

TEST_F(CardLinesTest, LineStateIsAlwaysZeroWithAWarning) {
    platform::DebugCapture capture;
    int32_t state = 5;
    EXPECT_EQ(card_->GetInputLineState(1, &state), 0);
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(capture.Contains(
        "WARNING! CJAICard::GetInputLineState() - Add code to get the line state"));
}

void TVN_CDECL IgnoreChange(uint32_t /*source*/, uint32_t /*line*/, uint32_t /*level*/,
                            uint8_t* /*running*/, uint32_t /*first*/, uint32_t /*second*/) {}

// A camera switch closes the camera handle that the line monitors read through: they wait for
// the switch, and read the new camera afterwards.
TEST_F(CardLinesTest, CameraSwitchWhileMonitorsRead) {
    ASSERT_EQ(sim::Control::SetLinePattern("", "Line0Status", "01", 1), J_OK);
    ASSERT_EQ(card_->SetLineMonitor(0, 1, IgnoreChange, 0, 0, 0), 1);
    ASSERT_EQ(card_->SetLineMonitor(0, 2, IgnoreChange, 0, 0, 0), 1);
    const std::string first = card_->camera_id();
    for (int round = 0; round < 6; ++round) {
        // Even rounds select camera 1 and odd rounds camera 0, so each round is a real switch away
        // from the current camera. The id equals the copy taken beforehand only in rounds 1, 3 and
        // 5.
        card_->SetCameraIndex(round % 2 == 0 ? 1 : 0);
        EXPECT_EQ(card_->camera_id() == first, round % 2 == 1) << round;
    }
    EXPECT_EQ(card_->SetLineMonitor(0, 1, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(card_->SetLineMonitor(0, 2, nullptr, 0, 0, 0), 1);
}

}  // namespace
}  // namespace tvn::camera_test
