#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "camera/in_use_table.h"
#include "child_process_helpers.h"
#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "grabber/tavrin_jai.h"
#include "in_use_test_support.h"
#include "platform/clock.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"
#include "timesource/shared_timebase.h"

namespace tvn::inuse_test {
namespace {

// Three cameras; every process sees the same ones, each in its own simulation.
constexpr const char kWorld[] = R"json({"cameras": [
  {"model": "P1", "serialNumber": "S1", "macAddress": "00-0C-DF-0B-00-01",
   "cameraIds": ["GigE::FD::00-0C-DF-0B-00-01"], "features": "builtin"},
  {"model": "P2", "serialNumber": "S2", "macAddress": "00-0C-DF-0B-00-02",
   "cameraIds": ["GigE::FD::00-0C-DF-0B-00-02"], "features": "builtin"},
  {"model": "P3", "serialNumber": "S3", "macAddress": "00-0C-DF-0B-00-03",
   "cameraIds": ["GigE::FD::00-0C-DF-0B-00-03"], "features": "builtin"}
]})json";
const std::vector<std::string> kMacs{"00-0C-DF-0B-00-01", "00-0C-DF-0B-00-02", "00-0C-DF-0B-00-03"};

// More cameras than the table has room for: 21 MAC texts of 17 characters fill it.
constexpr int kManyCameras = 23;
constexpr int kMarksThatFit = 21;
std::string ManyCamerasMac(int index) {
    return "00-0C-DF-0D-00-" + std::to_string(10 + index);
}
std::string ManyCamerasWorld() {
    std::string json = R"({"cameras": [)";
    for (int i = 0; i < kManyCameras; ++i) {
        const std::string mac = ManyCamerasMac(i);
        if (i > 0) json += ",";
        json += R"({"model": "P", "serialNumber": "S)";
        json += std::to_string(i);
        json += R"(", "macAddress": ")";
        json += mac;
        json += R"(", "cameraIds": ["GigE::FD::)";
        json += mac;
        json += R"("], "features": "builtin"})";
    }
    return json + "]}";
}
constexpr const char kIdPrefix[] = "GigE::FD::";
constexpr const char kNoFreeCamera[] = "!Could not find any free camera!";

// The text of a failed loading that arrived as error information (where no exception can
// leave the module, the text is not thrown).
std::string LoadFailureText() {
    com::ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Receive()) != S_OK || !info) return "(no error information)";
    com::ScopedBstr description;
    if (FAILED(info->GetDescription(description.Receive()))) return "(no description)";
    return platform::Utf16ToAnsi(description.ToU16String());
}

// Reads images as a host's two threads do, on one thread: queue a buffer, take the image, give
// it back. False when an image is missing or its frame counter does not follow the last one.
bool GrabInOrder(ITavrinGenericGrabber* grabber, int images, uint64_t* last_counter) {
    for (int i = 0; i < images; ++i) {
        ImageHeader* image = nullptr;
        if (grabber->QueueNextBuffer() != S_OK) return false;
        const HRESULT read = grabber->GetNextImage(&image);
        if ((read != S_OK && read != S_FALSE) || image == nullptr) return false;
        uint64_t counter = 0;
        std::memcpy(&counter, image->data + sim::kFrameCounterOffset, sizeof counter);
        const bool follows = *last_counter == 0 || counter == *last_counter + 1;
        *last_counter = counter;
        if (grabber->ReleaseCurrentImage() != S_OK || !follows) return false;
    }
    return true;
}

// Loads a grabber as a host does and writes what it got to the result file: the MAC address of
// its camera, or "!" and the text the loading threw. Then, with "hold", keeps the grabber until
// killed; with "grab", starts grabbing, adds " grabbed" to the result once it has read images
// in order and goes on grabbing until killed; otherwise releases it and ends. With a gate name it
// first reports ready and waits until the parent opens the gate, so that all such children load
// at once. Arguments: registry path, result file, "hold", "grab" or "release", "three" or "many"
// cameras, gate (optional).
const bool kLoadRegistered = test::RegisterChild("inuse-load", [](const auto& arguments) {
    const std::string world = arguments.at(3) == "many" ? ManyCamerasWorld() : kWorld;
    if (sim::Control::LoadJson(world) != J_OK) return 100;
    const std::string& result_path = arguments.at(1);
    if (arguments.size() > 4) {
        const auto gate = platform::NamedMutex::Open(arguments.at(4));
        if (!gate) return 101;
        test::SignalReady(result_path + ".ready");
        if (!gate->Lock()) return 102;
        gate->Unlock();
    }
    void* object = nullptr;
    if (CTavrinJAI::CreateInstance(nullptr, IID_IUnknown, &object) != S_OK) return 103;
    auto unknown = com::ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object));
    auto* grabber = static_cast<CTavrinJAI*>(static_cast<ITavrinJAI*>(unknown.Get()));
    std::string result;
    try {
        com::ScopedBstr path(platform::AnsiToUtf16(arguments.at(0)));
        const HRESULT loaded = grabber->Load(path.Get());
        if (loaded == DISP_E_EXCEPTION) {
            result = "!" + LoadFailureText();
        } else if (loaded != S_OK) {
            return 104;
        } else {
            result = std::string(grabber->card()->camera_id()).substr(sizeof kIdPrefix - 1);
        }
    } catch (const char* text) {
        result = std::string("!") + text;
    }
    const bool grab = arguments.at(2) == "grab" && !result.starts_with('!');
    uint64_t counter = 0;
    if (grab) {
        if (sim::Control::FreeRun(true) != J_OK || grabber->AllocateBuffers(4) != S_OK ||
            grabber->StartGrab() != S_OK) {
            return 105;
        }
        if (GrabInOrder(grabber, 5, &counter)) result += " grabbed";
    }
    std::ofstream(result_path) << result;
    test::SignalReady(result_path + ".done");
    if (grab) {
        while (GrabInOrder(grabber, 1, &counter)) {
        }
        return 106;
    }
    if (arguments.at(2) == "hold") test::WaitUntilKilled();
    return 0;
});

// One child that loads a grabber.
struct Loader {
    std::string registry_path = test::UniqueRegistryPath();
    std::string result_path = test::ScratchPath("result");
    std::string world = "three";
    std::unique_ptr<platform::ChildProcess> process;

    void Start(const std::string& mode, const std::string& gate = {}) {
        std::vector<std::string> arguments{registry_path, result_path, mode, world};
        if (!gate.empty()) arguments.push_back(gate);
        process = test::StartChild("inuse-load", arguments);
        ASSERT_NE(process, nullptr);
    }
    bool Ready() const { return test::WaitForReady(result_path + ".ready"); }
    // What the loading gave, once it is done.
    std::string Result() const {
        if (!test::WaitForReady(result_path + ".done")) return "<no result>";
        return test::ReadFile(result_path);
    }
    // Loads and holds the grabber; the result.
    std::string Hold() {
        Start("hold");
        return Result();
    }
    // Loads, releases the grabber and ends; the result.
    std::string LoadAndRelease() {
        Start("release");
        std::string result = Result();
        EXPECT_EQ(process->Wait(test::kChildTimeout), 0);
        return result;
    }
    void Kill() {
        process->Kill();
        process->Wait(test::kChildTimeout);
    }
    std::string LastCamera() const {
        const auto key = platform::RegistryKey::OpenExisting(platform::RegistryRoot::kCurrentUser,
                                                             registry_path + "JAI\\",
                                                             platform::RegistryAccess::kRead);
        return key ? key->ReadString("LastCamera").value_or("") : "";
    }
};

TEST(InUseProcessTest, EachProcessTakesTheFirstCameraNoOtherHolds) {
    ASSERT_EQ(SharedText(), "<no table>");
    Loader first, second, third, fourth;
    EXPECT_EQ(first.Hold(), kMacs[0]);
    EXPECT_EQ(SharedText(), kMacs[0]);

    // The camera this user took last is held: the first free one is taken and remembered.
    {
        auto key = platform::RegistryKey::CreateOrOpen(platform::RegistryRoot::kCurrentUser,
                                                       second.registry_path + "JAI\\",
                                                       platform::RegistryAccess::kReadWrite);
        ASSERT_TRUE(key && key->WriteString("LastCamera", kMacs[0]));
    }
    EXPECT_EQ(second.Hold(), kMacs[1]);
    EXPECT_EQ(second.LastCamera(), kMacs[1]);
    EXPECT_EQ(third.Hold(), kMacs[2]);
    EXPECT_EQ(SharedText(), kMacs[0] + kMacs[1] + kMacs[2]);

    EXPECT_EQ(fourth.LoadAndRelease(), kNoFreeCamera);
    EXPECT_EQ(SharedText(), kMacs[0] + kMacs[1] + kMacs[2]);
}

// The table lives on while other grabber processes hold it; the killed holder's camera does
// not: its mark is removed by the next process that looks at it.
TEST(InUseProcessTest, AKilledHoldersCameraIsFreeToTheNextProcessWhileAnotherGrabberLives) {
    Loader killed, living, next;
    EXPECT_EQ(killed.Hold(), kMacs[0]);
    EXPECT_EQ(living.Hold(), kMacs[1]);
    killed.Kill();
    EXPECT_EQ(SharedText(), kMacs[0] + kMacs[1]);

    EXPECT_EQ(next.Hold(), kMacs[0]);
    EXPECT_EQ(SharedText(), kMacs[1] + kMacs[0]);
    // The living holder's camera stays its own.
    Loader last;
    EXPECT_EQ(last.Hold(), kMacs[2]);
}

// Once the table is full, a process that could open a camera but not mark it leaves the
// camera alone: no camera is ever held without its mark, so none is held twice.
TEST(InUseProcessTest, HoldersBeyondTheTablesRoomTakeNoCameraTheyCannotMark) {
    std::vector<Loader> loaders(kMarksThatFit + 1);
    for (Loader& loader : loaders) {
        loader.world = "many";
        loader.Start("hold");
    }
    std::map<std::string, Loader*> held;
    int refused = 0;
    for (Loader& loader : loaders) {
        const std::string result = loader.Result();
        if (result == kNoFreeCamera) {
            ++refused;
        } else {
            EXPECT_TRUE(held.emplace(result, &loader).second) << result << " is held twice";
        }
    }
    EXPECT_EQ(held.size(), static_cast<size_t>(kMarksThatFit));
    EXPECT_EQ(refused, 1);
    std::string expected;
    for (int i = 0; i < kMarksThatFit; ++i) expected += ManyCamerasMac(i);
    EXPECT_EQ(SharedText(), expected);

    // A holder that ends makes room: the next process takes that camera.
    const std::string freed = ManyCamerasMac(5);
    ASSERT_TRUE(held.contains(freed));
    held[freed]->Kill();
    Loader next;
    next.world = "many";
    EXPECT_EQ(next.Hold(), freed);
}

// A host killed while grabbing leaves nothing behind that the next host needs: its camera is
// free again although another grabber holds the in-use table, the shared timebase it was counted in
// still stamps the right time, and the next host loads, takes the camera and grabs without a lost
// frame.
TEST(InUseProcessTest, AHostKilledWhileGrabbingLeavesItsCameraAndTheTimebaseToTheNext) {
    SharedTimebase timebase;  // keeps the record across the hosts
    timebase.AttachSharedTimebase();
    ASSERT_TRUE(timebase.attached());
    Loader killed, living, next;
    killed.Start("grab");
    EXPECT_EQ(killed.Result(), kMacs[0] + " grabbed");
    EXPECT_EQ(living.Hold(), kMacs[1]);
    killed.Kill();

    next.Start("grab");
    EXPECT_EQ(next.Result(), kMacs[0] + " grabbed");
    EXPECT_EQ(SharedText(), kMacs[1] + kMacs[0]);
    next.Kill();

    // The record still gives the wall clock: the next host stamps with it.
    const platform::WallClock now = platform::ReadWallClock();
    const TimebaseStamp stamp = timebase.StampAt(platform::PerformanceCounter());
    EXPECT_LE(std::abs(int64_t{stamp.seconds} - int64_t{now.seconds}), 1);
}

// A process that has found a camera free under the table's lock keeps it from the others until
// it has marked it: a grabber loaded meanwhile waits and then takes the next camera.
TEST(InUseProcessTest, ACameraFoundFreeUnderTheLockStaysFreeUntilItIsMarked) {
    camera::InUseTable table;
    table.Attach();
    Loader waiting;
    {
        const camera::InUseTable::Lock lock(table);
        ASSERT_FALSE(table.IsInUse(kMacs[0].c_str()));
        waiting.Start("hold");
        // Only makes a loader that does not wait likely to be done by now.
        platform::SleepMilliseconds(100);
        EXPECT_FALSE(std::filesystem::exists(waiting.result_path + ".done"));
        table.SetInUse(kMacs[0].c_str());
    }
    EXPECT_EQ(waiting.Result(), kMacs[1]);
    EXPECT_EQ(SharedText(), kMacs[0] + kMacs[1]);
}

// Processes that load at once never share a camera, and the table names exactly the cameras
// held.
TEST(InUseProcessTest, RacingProcessesShareNoCameraAndLeaveEveryMark) {
    constexpr int kProcesses = 6;
    const std::string gate_name = test::UniqueObjectName("gate");
    const auto gate = platform::NamedMutex::Open(gate_name);
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(gate->Lock());
    std::vector<Loader> loaders(kProcesses);
    for (Loader& loader : loaders) loader.Start("hold", gate_name);
    for (const Loader& loader : loaders) ASSERT_TRUE(loader.Ready());
    gate->Unlock();

    std::multiset<std::string> held;
    int refused = 0;
    for (const Loader& loader : loaders) {
        const std::string result = loader.Result();
        if (result == kNoFreeCamera) {
            ++refused;
        } else {
            held.insert(result);
        }
    }
    EXPECT_EQ(held, std::multiset<std::string>(kMacs.begin(), kMacs.end()));
    EXPECT_EQ(refused, kProcesses - static_cast<int>(kMacs.size()));

    const std::string text = SharedText();
    std::multiset<std::string> marked;
    for (size_t at = 0; at + kMacs[0].size() <= text.size(); at += kMacs[0].size()) {
        marked.insert(text.substr(at, kMacs[0].size()));
    }
    EXPECT_EQ(text.size(), kMacs.size() * kMacs[0].size());
    EXPECT_EQ(marked, held);
}

}  // namespace
}  // namespace tvn::inuse_test
