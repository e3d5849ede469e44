#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <tuple>

#include "com/scoped_bstr.h"
#include "io_test_fixture.h"

namespace tvn::module_test {
namespace {

HostCallLog* g_calls = nullptr;

void TVN_CDECL HostCallback(uint32_t first, uint32_t second) {
    g_calls->Add({first, second, std::this_thread::get_id()});
}

// The same input lines through the grabber's own ITavrinGrabberInput.
class GrabberInputTest : public IOTest {
protected:
    void SetUp() override {
        IOTest::SetUp();
        g_calls = &calls_;
        grabber_ = NewLoadedGrabber();
        ASSERT_TRUE(grabber_.input);
        input_ = grabber_.input.Get();
    }
    void TearDown() override {
        grabber_ = {};
        g_calls = nullptr;
    }

    HostCallLog calls_;
    host_support::GrabberInterfaces grabber_;
    ITavrinGrabberInput* input_ = nullptr;
};

TEST_F(GrabberInputTest, DescribesTheModule) {
    LONG value = 5;
    EXPECT_EQ(input_->IsModulePresent(&value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(input_->GetModuleCount(&value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(input_->GetModuleID(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(input_->GetInputLineCount(&value), S_OK);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(input_->InitModule(3), S_OK);
    com::ScopedBstr name(u"old text the method replaces");
    BSTR text = name.Detach();
    EXPECT_EQ(input_->GetModuleName(&text), S_OK);
    name = com::ScopedBstr::Adopt(text);
    EXPECT_EQ(name.ToU16String(), u"Jai");
    for (const auto& [index, expected, mask] :
         {std::tuple{0, u"Input 0", 1}, {1, u"Input 1", 2}, {9, u"Input 0", 1}}) {
        BSTR line_name = nullptr;
        LONG line_mask = 0;
        EXPECT_EQ(input_->GetInputLineInfo(index, &line_name, &line_mask), S_OK);
        const auto owned = com::ScopedBstr::Adopt(line_name);
        EXPECT_EQ(owned.ToU16String(), expected);
        EXPECT_EQ(line_mask, mask);
    }
}

TEST_F(GrabberInputTest, LineStateIsAlwaysZero) {
    LONG state = 7;
    SetLine(kFirstLine, true);
    EXPECT_EQ(input_->GetInputLineState(1, &state), S_OK);
    EXPECT_EQ(state, 0);
}

TEST_F(GrabberInputTest, StoredValuesAndDelay) {
    LONG value = 0;
    EXPECT_EQ(input_->SetInputDelay(-1), S_OK);
    EXPECT_EQ(input_->GetInputDelay(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(input_->SetStartInputCondition(1), S_OK);
    EXPECT_EQ(input_->GetStartInputCondition(&value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(input_->SetStopInputCondition(0), S_OK);
    EXPECT_EQ(input_->GetStopInputCondition(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(input_->SetStartInputLine(2), S_OK);
    EXPECT_EQ(input_->GetStartInputLine(&value), S_OK);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(input_->SetStopInputLine(2), S_OK);
    EXPECT_EQ(input_->GetStopInputLine(&value), S_OK);
    EXPECT_EQ(value, 2);
    // The exported functions see the same module.
    int32_t delay = 9;
    exports_.GetInputDelay(&delay);
    EXPECT_EQ(delay, 0);
}

TEST_F(GrabberInputTest, RisingEdgeCallsBackOnce) {
    SetLine(kSecondLine, true);
    ASSERT_EQ(input_->SetIOCallback(HostCallback, 3, 4), S_OK);
    ASSERT_EQ(input_->SetInputCondition(2), S_OK);
    ASSERT_EQ(input_->SetInputLine(2), S_OK);
    ASSERT_EQ(input_->SetInputDelay(0), S_OK);
    ASSERT_EQ(input_->StartMonitoring(), S_OK);
    ASSERT_TRUE(WaitForPolls(2));
    SetLine(kSecondLine, false);
    ASSERT_TRUE(WaitForPolls(2));
    EXPECT_EQ(calls_.Count(), 0u);
    SetLine(kSecondLine, true);
    ASSERT_TRUE(calls_.WaitForCount(1));
    EXPECT_EQ(input_->StopMonitoring(), S_OK);
    EXPECT_EQ(calls_.Count(), 1u);
    EXPECT_EQ(calls_.Calls()[0].first, 3u);
    EXPECT_EQ(calls_.Calls()[0].second, 4u);
}

TEST_F(GrabberInputTest, BeforeLoadEveryMethodFails) {
    const auto unloaded = NewGrabber();
    host_support::GrabberInterfaces interfaces;
    ASSERT_EQ(host_support::GrabberInterfaces::Query(unloaded.Get(), &interfaces), S_OK);
    LONG value = 0;
    EXPECT_EQ(interfaces.input->IsModulePresent(&value), E_FAIL);
    EXPECT_EQ(interfaces.input->StartMonitoring(), E_FAIL);
    EXPECT_EQ(interfaces.input->StopMonitoring(), E_FAIL);
    EXPECT_EQ(interfaces.input->SetIOCallback(HostCallback, 0, 0), E_FAIL);
    CInputSupport* support = reinterpret_cast<CInputSupport*>(&value);
    EXPECT_EQ(interfaces.input_support->GetInputSupport(&support), S_OK);
    EXPECT_EQ(support, nullptr);
}

}  // namespace
}  // namespace tvn::module_test
