// The texts a camera reports (model, serial number, MAC address, camera ID, feature names and
// display names, entry names and display names) as any bytes, read by the card into its fixed
// buffers while it opens the camera, lists the camera and builds its settings and adjustments,
// and while the host reads and changes them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "camera/camera_directory.h"
#include "camera/jai_card.h"
#include "com/scoped_bstr.h"
#include "platform/current_process.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "sdk/sim/sim_control.h"

namespace {

constexpr const char* kRegistryPath = "Software\\TvnFuzz\\";
constexpr size_t kTextCount = 14;

// The input split at its zero bytes into the camera's texts; missing ones are "x".
std::vector<std::string> Texts(std::string_view input) {
    std::vector<std::string> texts;
    while (texts.size() < kTextCount) {
        const size_t end = input.find('\0');
        texts.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    while (texts.size() < kTextCount) texts.emplace_back("x");
    return texts;
}

// A JSON string holding the bytes: every byte that JSON cannot hold as it is becomes \u00XX.
std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string World(const std::vector<std::string>& t) {
    return R"({"cameras": [{"model": )" + Json(t[0]) + R"(, "serialNumber": )" + Json(t[1]) +
           R"(, "macAddress": )" + Json(t[2]) + R"(, "cameraIds": [)" + Json(t[3]) +
           R"(], "features": [
      {"name": "ImageFormatControl", "kind": "category", "features": [
        {"name": "Width", "kind": "integer", "min": 8, "max": 64, "value": 64},
        {"name": "Height", "kind": "integer", "min": 8, "max": 48, "value": 48},
        {"name": "PixelFormat", "kind": "enumeration", "entries": [
          {"name": )" +
           Json(t[4]) + R"(, "value": "0x01080001", "displayName": )" + Json(t[5]) + R"(},
          {"name": "RGB8Packed", "value": "0x02180014"}]}]},
      {"name": "AcquisitionControl", "kind": "category", "features": [
        {"name": "AcquisitionFrameRateRaw", "kind": "enumeration", "entries": [
          {"name": "FrameRate30", "value": 1, "displayName": )" +
           Json(t[6]) + R"(, "frameRate": 30.0}]}]},
      {"name": "Custom", "kind": "category", "features": [
        {"name": )" +
           Json(t[7]) + R"(, "kind": "enumeration", "displayName": )" + Json(t[8]) +
           R"(, "entries": [
          {"name": )" +
           Json(t[9]) + R"(, "value": 1, "displayName": )" + Json(t[10]) + R"(},
          {"name": "Second", "value": 2}]},
        {"name": "I", "kind": "integer", "displayName": )" +
           Json(t[11]) + R"(, "min": 0, "max": 9},
        {"name": "F", "kind": "float", "displayName": )" +
           Json(t[12]) + R"(, "min": 0.0, "max": 1.0},
        {"name": "Flag", "kind": "boolean", "displayName": )" +
           Json(t[13]) + R"(},
        {"name": "Go", "kind": "command"}]}]}]})";
}

// The names the card offers as extra features, saved where the card looks for them.
void SaveAddedFeatures(const std::vector<std::string>& t) {
    const auto key = tvn::platform::RegistryKey::CreateOrOpen(
        tvn::platform::RegistryRoot::kCurrentUser,
        std::string(kRegistryPath) + "JAI\\" + t[0] + " " + t[1],
        tvn::platform::RegistryAccess::kReadWrite);
    if (key)
        (void)key->WriteString("AddFeature",
                               "Custom@" + t[7] + ";Custom@I;Custom@F;Custom@Flag;Custom@Go;");
}

// Everything a host reads from both lists, and every value; then one change of each kind.
void UseTheLists(CJAICard& card) {
    const int32_t settings = card.GetSettingCount();
    for (int32_t i = 0; i < settings; ++i) {
        tvn::com::ScopedBstr name;
        int32_t key = -1;
        card.GetSettingInfo(i, name.Receive(), &key);
        const int32_t choices = card.GetChoiceCount(key);
        for (int32_t c = 0; c < choices; ++c) {
            tvn::com::ScopedBstr choice;
            int32_t value = -1;
            card.GetChoiceInfo(key, c, choice.Receive(), &value);
        }
        (void)card.GetCurrentChoice(key);
    }
    int32_t adjustments = 0;
    card.GetAdjustmentCount(&adjustments);
    for (int32_t i = 0; i < adjustments; ++i) {
        tvn::com::ScopedBstr name;
        int32_t key = -1;
        int32_t n[7] = {};
        double d[2] = {};
        card.GetAdjustmentInfo(i, &key, name.Receive(), &n[0], &n[1], &d[0], &d[1], &n[2], &n[3],
                               &n[4], &n[5], &n[6]);
        card.GetAdjustmentInt(key, &n[0]);
        card.GetAdjustmentDouble(key, &d[0]);
        card.SetAdjustmentInt(key, 1);
    }
    // Choosing rebuilds the lists: the camera list and every descriptor are read again.
    card.SetCurrentChoice(0, 0);
    for (int32_t key = 21; key < 26; ++key) card.SetCurrentChoice(key, 1);
}

// A registry store and object names of this process's own; the store is a temporary file, kept
// out of the run's folder, which libFuzzer reads as its corpus.
std::string& StorePath() {
    static std::string path;
    return path;
}

void RemoveStore() {
    std::error_code ignored;
    std::filesystem::remove(StorePath(), ignored);
    std::filesystem::remove(StorePath() + ".lock", ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    const std::string tag = std::to_string(tvn::platform::CurrentProcessId());
    StorePath() =
        (std::filesystem::temp_directory_path() / ("tvn-camera-texts-" + tag + ".reg")).string();
    tvn::platform::SetEnvironment("TVN_REGISTRY", StorePath());
    tvn::platform::SetEnvironment("TVN_OBJECT_NAMESPACE", "tvn-fuzz-" + tag + "-");
    std::atexit(RemoveStore);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> texts =
        Texts(std::string_view(reinterpret_cast<const char*>(data), size));
    if (tvn::sim::Control::LoadJson(World(texts)) != J_OK) return 0;
    SaveAddedFeatures(texts);
    {
        CameraDirectory directory;
        try {
            CJAICard card(tvn::platform::AnsiToUtf16(kRegistryPath), directory);
            UseTheLists(card);
        } catch (const char* text) {
            if (text == nullptr) std::abort();  // a failed opening always says why
        }
    }
    tvn::platform::DeleteRegistryKeyTree(tvn::platform::RegistryRoot::kCurrentUser, kRegistryPath);
    return 0;
}
