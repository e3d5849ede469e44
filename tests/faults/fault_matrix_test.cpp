// Every camera SDK function the grabber calls, failing once and failing always, under the
// host's whole session: create, load, allocate, start, grab with both host threads, stop, free,
// release. Whatever fails, no host call crashes or hangs, every result is one a host method
// may give, the camera and every SDK handle are given back, and a new grabber then takes the
// same camera and grabs from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "host_support/grabber_module.h"
#include "inuse/in_use_test_support.h"
#include "platform/debug_output.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "sdk/sim/sim_control.h"
#include "sdk_functions.h"
#include "support/test_environment.h"

namespace tvn::fault_test {
namespace {

using host_support::GrabberInterfaces;

struct Cell {
    const char* function;
    int32_t count;  // calls that fail: 1, or TVN_SIM_ALWAYS
};

void PrintTo(const Cell& cell, std::ostream* out) {
    *out << cell.function << (cell.count == 1 ? " failing once" : " failing always");
}

std::string CellName(const ::testing::TestParamInfo<Cell>& cell) {
    return std::string(cell.param.function) + (cell.param.count == 1 ? "_Once" : "_Always");
}

std::vector<Cell> AllCells() {
    std::vector<Cell> cells;
    const auto add = [&cells](const char* function) {
        cells.push_back({function, 1});
        cells.push_back({function, TVN_SIM_ALWAYS});
    };
    for (const char* function : kFactoryCameraAndStreamFunctions) add(function);
    for (const char* function : kNodeFunctions) add(function);
    return cells;
}

std::array<uint64_t, 4> OpenHandles() {
    return {sim::Control::OpenHandles(TVN_SIM_FACTORIES),
            sim::Control::OpenHandles(TVN_SIM_CAMERAS), sim::Control::OpenHandles(TVN_SIM_STREAMS),
            sim::Control::OpenHandles(TVN_SIM_EVENTS)};
}

// A result a host method may give: success, the overrun report, a failure with its text, or a
// failure before Load.
bool IsHostResult(HRESULT result) {
    return result == S_OK || result == S_FALSE || result == DISP_E_EXCEPTION || result == E_FAIL ||
           result == E_POINTER || result == E_OUTOFMEMORY;
}

class FaultMatrixTest : public ::testing::TestWithParam<Cell> {
protected:
    void SetUp() override {
        module_ = host_support::GrabberModule::Load(host_support::ModulePathNextToExecutable());
        ASSERT_TRUE(module_);
        ASSERT_EQ(sim::Control::FreeRun(true), J_OK);
        ASSERT_EQ(sim::Control::MinimalFill(true), J_OK);
    }

    struct Grabber {
        com::ComPtr<IUnknown> object;
        GrabberInterfaces host;
    };
    Grabber NewGrabber() {
        Grabber grabber;
        EXPECT_EQ(module_->CreateGrabber(&grabber.object), S_OK);
        if (grabber.object) {
            EXPECT_EQ(GrabberInterfaces::Query(grabber.object.Get(), &grabber.host), S_OK);
        }
        return grabber;
    }
    // Where module and host share one C++ runtime (Linux), Load lets the card's text through;
    // elsewhere it arrives as error information with DISP_E_EXCEPTION.
    HRESULT Load(const Grabber& grabber) {
        com::ScopedBstr path(platform::AnsiToUtf16(registry_path_));
        try {
            return grabber.host.grabber->Load(path.Get());
        } catch (const char* text) {
            EXPECT_NE(text, nullptr);
            return DISP_E_EXCEPTION;
        }
    }

    sim::ScopedWorld world_;
    std::string registry_path_ = test::UniqueRegistryPath();
    std::unique_ptr<host_support::GrabberModule> module_;
};

// The host's grabbing session on a loaded grabber, every call's result kept. The reading thread
// reads a few images; when none come, a watchdog wakes it, as a host's user would stop.
std::vector<HRESULT> GrabSession(ITavrinGenericGrabber* grabber, int images) {
    std::vector<HRESULT> results;
    results.push_back(grabber->AllocateBuffers(4));
    results.push_back(grabber->StartGrab());

    std::atomic<bool> stopping{false};
    std::atomic<HRESULT> unexpected_queueing{S_OK};
    auto queueing = platform::Thread::Create([&] {
        while (!stopping.load()) {
            const HRESULT result = grabber->QueueNextBuffer();
            if (!IsHostResult(result)) unexpected_queueing = result;
        }
    });
    std::atomic<bool> reading_done{false};
    auto watchdog = platform::Thread::Create([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!reading_done.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        while (!reading_done.load()) {
            grabber->WakeReader();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < images; ++i) {
        ImageHeader* image = nullptr;
        const HRESULT read = grabber->GetNextImage(&image);
        results.push_back(read);
        if (image == nullptr) break;
        results.push_back(grabber->ReleaseCurrentImage());
    }
    reading_done = true;
    watchdog.reset();
    stopping = true;
    while (queueing && !queueing->Join(10)) grabber->WakeGrabber();
    queueing.reset();
    results.push_back(unexpected_queueing.load());

    results.push_back(grabber->StopGrab());
    results.push_back(grabber->ReleaseAllImages());
    results.push_back(grabber->FreeBuffers());
    return results;
}

// Calls without which nothing can be given back: when the SDK refuses them every time, the
// stream, the camera or the factory stays open for the rest of the process.
bool GivesBack(const char* function) {
    const std::string name = function;
    return name == "J_Camera_Close" || name == "J_Factory_Close" || name == "J_Event_Close" ||
           name == "J_DataStream_Close" || name == "J_DataStream_RevokeBuffer" ||
           name == "J_DataStream_FlushQueue" || name == "J_DataStream_StopAcquisition";
}

TEST_P(FaultMatrixTest, TheHostSessionSurvivesAndTheCameraIsGivenBack) {
    const Cell& cell = GetParam();
    const bool give_back_refused = cell.count == TVN_SIM_ALWAYS && GivesBack(cell.function);
    const auto before = OpenHandles();
    const platform::DebugCapture capture;
    ASSERT_EQ(sim::Control::Fail(cell.function, J_ERR_ERROR, cell.count), J_OK);
    {
        Grabber grabber = NewGrabber();
        ASSERT_TRUE(grabber.host.grabber);
        const HRESULT loaded = Load(grabber);
        EXPECT_TRUE(IsHostResult(loaded)) << std::hex << loaded;
        if (loaded == S_OK) {
            for (const HRESULT result : GrabSession(grabber.host.grabber.Get(), 5)) {
                EXPECT_TRUE(IsHostResult(result)) << std::hex << result;
            }
        }
        host_support::TakeErrorInfo();
    }
    ASSERT_EQ(sim::Control::ClearFailures(), J_OK);
    const std::string table = inuse_test::SharedText();
    EXPECT_TRUE(table == "<no table>" || table.empty()) << table;
    if (give_back_refused) {
        // What could not be given back is reported, never silently forgotten.
        const auto lines = capture.Lines();
        const std::string refused = std::string(cell.function) + " failed";
        EXPECT_TRUE(std::any_of(
            lines.begin(), lines.end(),
            [&](const std::string& line) { return line.find(refused) != std::string::npos; }))
            << "no line says '" << refused << "'";
        return;
    }
    EXPECT_EQ(OpenHandles(), before) << "factories, cameras, streams, events";

    // The camera is free again: a new grabber takes a camera, marks it and grabs from it.
    Grabber next = NewGrabber();
    ASSERT_TRUE(next.host.grabber);
    ASSERT_EQ(Load(next), S_OK);
    EXPECT_NE(inuse_test::SharedText(), "") << "the camera taken is not marked in use";
    ITavrinGenericGrabber* const grabber = next.host.grabber.Get();
    ASSERT_EQ(grabber->AllocateBuffers(2), S_OK);
    ASSERT_EQ(grabber->StartGrab(), S_OK);
    ASSERT_EQ(grabber->QueueNextBuffer(), S_OK);
    ImageHeader* image = nullptr;
    const HRESULT read = grabber->GetNextImage(&image);  // S_FALSE when it had to wait
    ASSERT_TRUE(read == S_OK || read == S_FALSE) << std::hex << read;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(grabber->ReleaseCurrentImage(), S_OK);
    EXPECT_EQ(grabber->StopGrab(), S_OK);
    EXPECT_EQ(grabber->FreeBuffers(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(EverySdkFunction, FaultMatrixTest, ::testing::ValuesIn(AllCells()),
                         CellName);

}  // namespace
}  // namespace tvn::fault_test
