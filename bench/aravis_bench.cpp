// The grabber on the Aravis backend against a plain Aravis loop and Aravis's own
// arv-camera-test-0.8, side by side over Aravis's fake GigE Vision camera on loopback (run as
// its own process, so that its CPU is not counted here): frames per second, frames lost and CPU
// per frame, at each rate asked for. The loops use 8 buffers of one region of the sensor: the
// full 2048 x 2048 Mono8 unless a region is given, which the grabber is given as its saved
// region or, once loaded, as the host's region of interest. bench/README.md has the figures.
//   aravis_bench [--rate R]... [--width W --height H] [--region-by saved|roi] [--seconds S]
// Run it in a network namespace of its own, so that nothing else shares the loopback:
//   unshare -n sh -c 'ip link set lo up; build/linux-release/bin/aravis_bench'

#include <sys/resource.h>

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arv_camera_test_run.h"
#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "handoff_floor.h"
#include "host_support/grabber_module.h"
#include "platform/debug_output.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "run_environment.h"
#include "sdk/jai_factory.h"

// After the COM types: GLib defines TRUE and FALSE only where nobody has.
#include <arv.h>

namespace {

using tvn::com::ComPtr;
using tvn::host_support::GrabberInterfaces;
using tvn::host_support::GrabberModule;

constexpr int kBuffers = 8;
constexpr int kSensorSize = 2048;  // the fake camera's width and height
constexpr double kPacedRate = 25.0;
constexpr double kHighestRate = 1000.0;  // the fake camera's maximum
// The grabber keeps a camera's settings below its key, by model and serial number.
constexpr const char* kSettingsPath = "Software\\TavrinAravisBench\\JAI\\";

// What every loop of one run grabs.
struct Grab {
    int width = kSensorSize;
    int height = kSensorSize;
    bool region_as_roi = false;  // the grabber: the host's region of interest, not the saved one
    double seconds = 5.0;
};

struct Result {
    uint64_t frames = 0;
    double seconds = 0;
    std::optional<uint64_t> lost;
    double cpu_seconds = 0;
};

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times one loop from its first frame, so that neither the set-up nor the camera's start counts:
// the frames, the time and the process's CPU from Start to Finish.
class Window {
public:
    explicit Window(double seconds) : seconds_(seconds) {}
    void Start() {
        cpu_ = ProcessCpuSeconds();
        start_ = std::chrono::steady_clock::now();
    }
    bool Open() const {
        return std::chrono::steady_clock::now() - start_ < std::chrono::duration<double>(seconds_);
    }
    void Finish(Result& result) const {
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        result.cpu_seconds = ProcessCpuSeconds() - cpu_;
    }

private:
    double seconds_;
    double cpu_ = 0;
    std::chrono::steady_clock::time_point start_;
};

struct FakeCamera {
    std::string id;
    std::string settings_key;  // where the grabber keeps its settings
};

FakeCamera FindFakeCamera() {
    arv_update_device_list();
    for (unsigned int i = 0; i < arv_get_n_devices(); ++i) {
        const char* serial = arv_get_device_serial_nbr(i);
        const char* model = arv_get_device_model(i);
        if (serial != nullptr && model != nullptr && std::string(serial) == "GV01") {
            return {arv_get_device_id(i), kSettingsPath + std::string(model) + " " + serial};
        }
    }
    return {};
}

// Sets the camera up at `rate` frames per second and the region's size; leaves control.
bool SetUpCamera(const std::string& id, double rate, const Grab& grab) {
    ArvDevice* device = arv_open_device(id.c_str(), nullptr);
    if (device == nullptr) return false;
    GError* error = nullptr;
    arv_device_set_float_feature_value(device, "AcquisitionFrameRate", rate, &error);
    for (const char* offset : {"OffsetX", "OffsetY"}) {
        arv_device_set_integer_feature_value(device, offset, 0,
                                             error != nullptr ? nullptr : &error);
    }
    arv_device_set_integer_feature_value(device, "Width", grab.width,
                                         error != nullptr ? nullptr : &error);
    arv_device_set_integer_feature_value(device, "Height", grab.height,
                                         error != nullptr ? nullptr : &error);
    const bool ok = error == nullptr;
    g_clear_error(&error);
    g_object_unref(device);
    return ok;
}

// The plain loop: the same buffers over Aravis alone, popped and pushed back at once.
Result PlainAravisLoop(const std::string& id, const Grab& grab) {
    Result result;
    ArvDevice* device = arv_open_device(id.c_str(), nullptr);
    if (device == nullptr) return result;
    const auto payload =
        static_cast<size_t>(arv_device_get_integer_feature_value(device, "PayloadSize", nullptr));
    ArvStream* stream = arv_device_create_stream(device, nullptr, nullptr, nullptr);
    if (stream == nullptr) {
        g_object_unref(device);
        return result;
    }
    g_object_set(stream, "socket-buffer", ARV_GV_STREAM_SOCKET_BUFFER_AUTO, nullptr);
    std::vector<std::vector<uint8_t>> memory(kBuffers, std::vector<uint8_t>(payload));
    for (auto& block : memory) {
        arv_stream_push_buffer(stream,
                               arv_buffer_new_full(payload, block.data(), nullptr, nullptr));
    }
    arv_device_execute_command(device, "AcquisitionStart", nullptr);
    Window window(grab.seconds);
    bool started = false;
    guint64 lost_before = 0;
    while (!started || window.Open()) {
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 100000);
        if (buffer == nullptr) continue;
        const bool whole = arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS;
        arv_stream_push_buffer(stream, buffer);
        if (!whole) continue;
        if (started) {
            ++result.frames;
            continue;
        }
        started = true;
        guint64 completed = 0;
        guint64 failures = 0;
        guint64 underruns = 0;
        arv_stream_get_statistics(stream, &completed, &failures, &underruns);
        lost_before = failures + underruns;
        window.Start();
    }
    window.Finish(result);
    arv_device_execute_command(device, "AcquisitionStop", nullptr);
    guint64 completed = 0;
    guint64 failures = 0;
    guint64 underruns = 0;
    arv_stream_get_statistics(stream, &completed, &failures, &underruns);
    result.lost = failures + underruns - lost_before;
    g_object_unref(stream);
    g_object_unref(device);
    return result;
}

// The lost-frame count the grabber writes when it stops.
std::optional<uint64_t> LostFrames(const tvn::platform::DebugCapture& capture) {
    const std::string prefix = "JAI GiGE- Number of lost frames ";
    const auto lines = capture.Lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->rfind(prefix, 0) == 0) return std::stoull(line->substr(prefix.size()));
    }
    return std::nullopt;
}

// Gives the grabber the region before it loads: saved in its settings, which Load applies.
bool SaveRegion(const FakeCamera& camera, const Grab& grab) {
    const auto key = tvn::platform::RegistryKey::CreateOrOpen(
        tvn::platform::RegistryRoot::kCurrentUser, camera.settings_key,
        tvn::platform::RegistryAccess::kReadWrite);
    if (!key) return false;
    if (grab.region_as_roi) {
        // Nothing saved: Load opens the camera at the full sensor.
        for (const char* name :
             {"Image Size X", "Image Size Y", "Image Offset X", "Image Offset Y"}) {
            key->DeleteValue(name);
        }
        return true;
    }
    return key->WriteDword("Image Size X", static_cast<uint32_t>(grab.width)) &&
           key->WriteDword("Image Size Y", static_cast<uint32_t>(grab.height)) &&
           key->WriteDword("Image Offset X", 0) && key->WriteDword("Image Offset Y", 0);
}

// The grabber as a host drives it: a grabbing thread queueing, this thread reading.
Result GrabberLoop(const FakeCamera& camera, const Grab& grab) {
    if (!SaveRegion(camera, grab)) return {};
    tvn::platform::DebugCapture capture;
    auto module = GrabberModule::Load(tvn::host_support::ModulePathNextToExecutable());
    if (!module) return {};
    ComPtr<IUnknown> unknown;
    GrabberInterfaces host;
    if (FAILED(module->CreateGrabber(&unknown)) ||
        FAILED(GrabberInterfaces::Query(unknown.Get(), &host))) {
        return {};
    }
    tvn::com::ScopedBstr path(u"Software\\TavrinAravisBench\\");
    if (host.grabber->Load(path.Get()) != S_OK) return {};
    if (grab.region_as_roi && host.image->SetROI(grab.width, grab.height, 0, 0) != S_OK) {
        return {};
    }
    ITavrinGenericGrabber* const grabber = host.grabber.Get();
    grabber->AllocateBuffers(kBuffers);
    grabber->StartGrab();
    std::atomic<bool> stopping{false};
    auto queueing = tvn::platform::Thread::Create([&] {
        while (!stopping.load()) grabber->QueueNextBuffer();
    });
    Result result;
    Window window(grab.seconds);
    bool started = false;
    while (!started || window.Open()) {
        ImageHeader* image = nullptr;
        grabber->GetNextImage(&image);
        if (image == nullptr) continue;
        grabber->ReleaseCurrentImage();
        if (started) {
            ++result.frames;
        } else {
            started = true;
            window.Start();
        }
    }
    window.Finish(result);
    stopping = true;
    do {
        grabber->WakeGrabber();
    } while (queueing && !queueing->Join(10));
    grabber->StopGrab();
    grabber->FreeBuffers();
    host = {};
    result.lost = LostFrames(capture);
    return result;
}

// Whether the Aravis backend, which the module binds to here, lists the fake camera: this use
// of the backend also keeps it linked.
bool BackendSeesCamera() {
    J_FactoryHandle factory = nullptr;
    if (J_Factory_Open("", &factory) != J_OK) return false;
    uint8_t changed = 0;
    uint32_t count = 0;
    const bool seen = J_Factory_UpdateCameraList(factory, &changed) == J_OK &&
                      J_Factory_GetNumOfCameras(factory, &count) == J_OK && count > 0;
    J_Factory_Close(factory);
    return seen;
}

void Print(const char* name, double rate, const Result& result) {
    const double fps = result.seconds > 0 ? static_cast<double>(result.frames) / result.seconds : 0;
    const double cpu_us =
        result.frames > 0 ? result.cpu_seconds * 1e6 / static_cast<double>(result.frames) : 0;
    std::printf("%-16s %8.0f %10llu %9.1f %8s %12.1f\n", name, rate,
                static_cast<unsigned long long>(result.frames), fps,
                result.lost ? std::to_string(*result.lost).c_str() : "?", cpu_us);
}

Result FromArvCameraTest(const std::optional<tvn::bench::ArvCameraTestResult>& run) {
    if (!run) return {};
    return {run->frames, run->seconds, run->lost, run->cpu_seconds};
}

// The whole run; main only turns an exception into a message.
int Run(int argc, char** argv) {
    Grab grab;
    std::vector<double> rates{kHighestRate, kPacedRate};
    std::string region_by = "saved";
    CLI::App app{"The grabber on the Aravis backend against Aravis's own loops"};
    app.add_option("--rate", rates, "the camera's frame rates, one run each")
        ->check(CLI::Range(1.0, kHighestRate));
    app.add_option("--width", grab.width, "the region's width")->check(CLI::Range(1, kSensorSize));
    app.add_option("--height", grab.height, "the region's height")
        ->check(CLI::Range(1, kSensorSize));
    app.add_option("--region-by", region_by, "how the grabber is given the region")
        ->check(CLI::IsMember({"saved", "roi"}));
    app.add_option("--seconds", grab.seconds, "each loop's time")->check(CLI::Range(1.0, 600.0));
    CLI11_PARSE(app, argc, argv);
    grab.region_as_roi = region_by == "roi";

    const tvn::bench::ScopedRunEnvironment environment("tvn-aravis-bench");
    tvn::platform::ChildProcess::Options options;
    options.arguments = {"-i", "lo", "-s", "GV01"};
    options.stdout_path = "/dev/null";
    options.stderr_path = "/dev/null";
    const auto camera =
        tvn::platform::ChildProcess::Spawn("/usr/bin/arv-fake-gv-camera-0.8", options);
    if (!camera) {
        std::fprintf(stderr, "aravis_bench: cannot start arv-fake-gv-camera-0.8\n");
        return 1;
    }
    FakeCamera fake;
    for (int tries = 0; tries < 50 && fake.id.empty(); ++tries) {
        tvn::platform::SleepMilliseconds(100);
        fake = FindFakeCamera();
    }
    if (fake.id.empty() || !BackendSeesCamera()) {
        std::fprintf(stderr, "aravis_bench: the fake camera does not answer on loopback\n");
        camera->Kill();
        return 1;
    }
    const auto floor = tvn::bench::MeasureHandOffFloor();
    std::printf("one bare futex hand-off: %.2f us processor time, %.2f us wall time\n",
                floor.cpu_us, floor.wall_us);
    std::printf("%d x %d Mono8, the grabber given it as its %s\n", grab.width, grab.height,
                grab.region_as_roi ? "region of interest" : "saved region");
    std::printf("%-16s %8s %10s %9s %8s %12s\n", "loop", "set fps", "frames", "fps", "lost",
                "CPU us/frame");
    int status = 0;
    for (const double rate : rates) {
        Print("arv-camera-test", rate,
              FromArvCameraTest(tvn::bench::RunArvCameraTest(fake.id, grab.width, grab.height, rate,
                                                             grab.seconds)));
        if (!SetUpCamera(fake.id, rate, grab)) {
            std::fprintf(stderr, "aravis_bench: cannot set the fake camera up\n");
            status = 1;
            break;
        }
        Print("plain Aravis", rate, PlainAravisLoop(fake.id, grab));
        Print("grabber", rate, GrabberLoop(fake, grab));
    }
    camera->Kill();
    camera->Wait(5000);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aravis_bench: %s\n", error.what());
        return 2;
    }
}
