/*
 * Reads the grabber's camera list, finds the entry a user's text means, and switches the grabber
 * to it. All grabber access goes through one setting of its settings interface. The choice value
 * stored in each CameraChoice links the steps: FindCamera compares positions with it and
 * SwitchToCamera passes it back to the grabber.
 */
#include "camera_choice.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "com/scoped_bstr.h"
#include "host_error.h"
#include "platform/text.h"

namespace tvnhost {
namespace {

constexpr LONG kCameraListKey = 0;

// "model [serial]" split in its parts; a name without brackets is all model.
void SplitName(CameraChoice& camera) {
    // The last " [" counts, so a model may hold brackets itself. In "AB-1 [42]", 9 characters
    // long, open is 4: the model is the first 4 characters and the serial number the 9 - 4 - 3 = 2
    // from index 6.
    const std::size_t open = camera.name.rfind(" [");
    if (open == std::string::npos || !camera.name.ends_with(']')) {
        camera.model = camera.name;
        return;
    }
    camera.model = camera.name.substr(0, open);
    camera.serial = camera.name.substr(open + 2, camera.name.size() - open - 3);
}

bool AllDigits(const std::string& text) {
    // An empty text needs its own test because all_of is true for an empty range. The unsigned
    // char parameter keeps isdigit defined for bytes above 127.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::vector<CameraChoice> ReadCameraChoices(const Grabber& grabber) {
    ITavrinSettingsProp* settings = grabber.settings();
    std::vector<CameraChoice> cameras;
    LONG count = 0;
    if (FAILED(settings->GetChoiceCount(kCameraListKey, &count))) return cameras;
    for (LONG position = 0; position < count; ++position) {
        tvn::com::ScopedBstr name;
        LONG value = 0;
        // An unreadable entry is skipped, so an index in the vector can differ from the camera's
        // position; value holds the position.
        if (FAILED(settings->GetChoiceInfo(kCameraListKey, position, name.Receive(), &value))) {
            continue;
        }
        CameraChoice camera;
        camera.value = value;
        camera.name = tvn::platform::Utf16ToUtf8(name.ToU16String());
        SplitName(camera);
        cameras.push_back(std::move(camera));
    }
    return cameras;
}

std::optional<CameraChoice> FindCamera(const std::vector<CameraChoice>& cameras,
                                       const std::string& text) {
    const auto named = [&](auto matches) -> std::optional<CameraChoice> {
        const auto found = std::find_if(cameras.begin(), cameras.end(), matches);
        if (found == cameras.end()) return std::nullopt;
        return *found;
    };
    LONG position = 0;
    const char* end = text.data() + text.size();
    if (AllDigits(text) && std::from_chars(text.data(), end, position).ptr == end) {
        if (auto by_position = named([&](const CameraChoice& c) { return c.value == position; })) {
            return by_position;
        }
    }
    // Reached also by digits that match no position: with positions 0 and 1, "4711" is still tried
    // as a serial number. When both would match, the position wins.
    if (auto by_serial = named([&](const CameraChoice& c) { return c.serial == text; })) {
        return by_serial;
    }
    return named([&](const CameraChoice& c) { return c.name == text; });
}

void SwitchToCamera(Grabber& grabber, const CameraChoice& camera) {
    ITavrinSettingsProp* settings = grabber.settings();
    LONG current = -1;
    settings->GetCurrentChoice(kCameraListKey, &current);
    if (current == camera.value) return;
    try {
        CheckedCall("switching to the camera " + camera.name,
                    [&] { return settings->SetCurrentChoice(kCameraListKey, camera.value); });
    } catch (const char* text) {
        // A camera whose configuration fails throws the grabber's text.
        throw HostError(ExitCode::kFailure, "switching to the camera " + camera.name + ": " +
                                                (text != nullptr ? text : "(no text)"));
    }
    // The call's success alone does not prove the switch, so the choice is read back. Until then
    // current holds the earlier, different value, and a read that leaves it untouched counts as a
    // failed switch.
    settings->GetCurrentChoice(kCameraListKey, &current);
    if (current != camera.value) {
        throw HostError(ExitCode::kFailure, "the grabber cannot take the camera " + camera.name +
                                                ": another host holds it, or it cannot be opened");
    }
}

}  // namespace tvnhost
