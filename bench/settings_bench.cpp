// Opening a camera with a large feature tree, and the rebuild that follows every settings
// change: a camera of 2,000 features in 40 categories (50 each, every kind), three of them
// categories the grabber takes whole (150 extra features), each extra feature with a saved
// value. Load is the card's construction as the grabber's Load makes it: camera selection, the
// tree walk, the saved settings, the lists and the catalogue.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "camera/camera_directory.h"
#include "camera/jai_card.h"
#include "com/com_ptr.h"
#include "grabber/tavrin_jai.h"
#include "host/advance_settings_prop.h"
#include "host/settings_prop.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "run_environment.h"
#include "sdk/sim/sim_control.h"

namespace {

constexpr int kCategories = 40;
constexpr int kFeaturesPerCategory = 50;
constexpr const char kRegistryPath[] = "Software\\TvnBench\\";
constexpr const char kSettingsKey[] = "Software\\TvnBench\\JAI\\B1 S1";

// Three of the categories carry the names the grabber takes whole.
std::string CategoryName(int c) {
    switch (c) {
        case 10:
            return "AnalogControls";
        case 20:
            return "LUT";
        case 30:
            return "DigitalIO";
        default:
            return "Category" + std::to_string(c);
    }
}

std::string FeatureJson(int c, int f) {
    const std::string name = "\"name\": \"F" + std::to_string(c) + "_" + std::to_string(f) + "\"";
    switch (f % 5) {
        case 0:
            return "{" + name + ", \"kind\": \"integer\", \"min\": 0, \"max\": 1000}";
        case 1:
            return "{" + name + ", \"kind\": \"float\", \"min\": 0, \"max\": 100}";
        case 2:
            return "{" + name +
                   ", \"kind\": \"enumeration\", \"entries\": [{\"name\": \"A\", \"value\": 1}, "
                   "{\"name\": \"B\", \"value\": 2}, {\"name\": \"C\", \"value\": 3}]}";
        case 3:
            return "{" + name + ", \"kind\": \"boolean\"}";
        default:
            return "{" + name + ", \"kind\": \"command\"}";
    }
}

std::string LargeWorld() {
    std::string json = R"json({"cameras": [{"model": "B1", "serialNumber": "S1",
      "macAddress": "00-11-22-33-44-77", "cameraIds": ["GigE::B1"],
      "sensor": {"width": 1024, "height": 768}, "features": [
      {"name": "ImageFormatControl", "kind": "category", "features": [
        {"name": "Width", "kind": "integer", "min": 8, "max": 1024, "value": 1024},
        {"name": "Height", "kind": "integer", "min": 8, "max": 768, "value": 768},
        {"name": "OffsetX", "kind": "integer", "min": 0, "max": 1016},
        {"name": "OffsetY", "kind": "integer", "min": 0, "max": 760},
        {"name": "PixelFormat", "kind": "enumeration", "entries": [
          {"name": "Mono8", "value": "0x01080001"}, {"name": "Mono16", "value": "0x01100007"}]}]},
      {"name": "AcquisitionControl", "kind": "category", "features": [
        {"name": "AcquisitionFrameRateRaw", "kind": "enumeration", "entries": [
          {"name": "R30", "value": 1, "frameRate": 30.0}, {"name": "R15", "value": 2}]}]})json";
    for (int c = 0; c < kCategories; ++c) {
        json += ", {\"name\": \"" + CategoryName(c) + "\", \"kind\": \"category\", \"features\": [";
        for (int f = 0; f < kFeaturesPerCategory; ++f) {
            json += (f > 0 ? ", " : "") + FeatureJson(c, f);
        }
        json += "]}";
    }
    return json + "]}]}";
}

// The world, a registry store of its own with a saved value for every extra feature.
class LargeCamera {
public:
    LargeCamera() {
        if (tvn::sim::Control::LoadJson(LargeWorld()) != J_OK) return;
        auto key = tvn::platform::RegistryKey::CreateOrOpen(
            tvn::platform::RegistryRoot::kCurrentUser, kSettingsKey,
            tvn::platform::RegistryAccess::kReadWrite);
        if (!key) return;
        for (const int c : {10, 20, 30}) {
            for (int f = 0; f < kFeaturesPerCategory; ++f) {
                key->WriteDword("F" + std::to_string(c) + "_" + std::to_string(f), 1);
            }
        }
        ok_ = true;
    }
    bool ok() const { return ok_; }

private:
    tvn::sim::ScopedWorld world_;
    bool ok_ = false;
};

std::unique_ptr<CJAICard> OpenCard(CameraDirectory& directory) {
    return std::make_unique<CJAICard>(tvn::platform::AnsiToUtf16(kRegistryPath), directory);
}

void BM_Load(benchmark::State& state) {
    LargeCamera camera;
    if (!camera.ok()) {
        state.SkipWithError("the camera world cannot be made");
        return;
    }
    CameraDirectory directory;
    size_t extra_features = 0;
    for ([[maybe_unused]] auto _ : state) {
        auto card = OpenCard(directory);
        extra_features = card->extra_features().size();
        benchmark::DoNotOptimize(card);
    }
    state.counters["extra_features"] = static_cast<double>(extra_features);
}

void BM_RebuildSettings(benchmark::State& state) {
    LargeCamera camera;
    if (!camera.ok()) {
        state.SkipWithError("the camera world cannot be made");
        return;
    }
    CameraDirectory directory;
    auto card = OpenCard(directory);
    for ([[maybe_unused]] auto _ : state) card->RebuildSettings();
    state.counters["settings"] = card->GetSettingCount();
}

// One change as a host makes it: the frame rate through the settings interface (the camera is
// written, the value saved, every list and the catalogue rebuilt), or one feature through the
// advanced page.
void BM_HostChange(benchmark::State& state) {
    LargeCamera camera;
    if (!camera.ok()) {
        state.SkipWithError("the camera world cannot be made");
        return;
    }
    CameraDirectory directory;
    void* object = nullptr;
    if (CTavrinJAI::CreateInstance(nullptr, IID_IUnknown, &object) != S_OK) {
        state.SkipWithError("no grabber");
        return;
    }
    auto unknown = tvn::com::ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object));
    auto* grabber = static_cast<CTavrinJAI*>(static_cast<ITavrinJAI*>(unknown.Get()));
    grabber->AttachCard(OpenCard(directory));
    tvn::com::ComPtr<ITavrinSettingsProp> settings;
    tvn::com::ComPtr<ITavrinAdvanceSettingsProp> advanced;
    unknown->QueryInterface(IID_ITavrinSettingsProp, reinterpret_cast<void**>(settings.Receive()));
    unknown->QueryInterface(IID_ITavrinAdvanceSettingsProp,
                            reinterpret_cast<void**>(advanced.Receive()));
    const bool through_settings = state.range(0) == 0;
    LONG value = 0;
    for ([[maybe_unused]] auto _ : state) {
        value = 1 - value;
        if (through_settings) {
            settings->SetCurrentChoice(2, value);
        } else {
            advanced->SetIntegerValue(2, 0, value);  // the first feature of Category0
        }
    }
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildSettings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostChange)
    ->ArgName("advanced_page")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const tvn::bench::ScopedRunEnvironment environment("tvn-settings-bench");
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
