#include "camera/jai_card.h"
#include "camera/camera_texts.h"
#include "platform/text.h"

CJAICard::CJAICard(const std::u16string& registry_path, CameraDirectory& directory)
    : directory_(directory) {
    SetSubKeyText(tvn::platform::AnsiToUtf16(tvn::camera::texts::kSubKey));
    // The host's path ends in a backslash: no separator goes in between.
    SetRegistryBasePath(registry_path);
    SetSettingsKeyPath(SettingsKeyPath() + SubKeyText());
    time_sources().SetRegistryBasePath(registry_path);
    // It throws a message text when no camera can be opened and configured.
    directory_.SelectAndOpenCamera(*this);
    // Only a card constructed whole gets the exported I/O functions.
    BecomeCurrent();
}

CJAICard::~CJAICard() {
    // No exported call and no monitoring thread may reach the card once its camera is gone.
    RetireModule();
    RemoveAllMonitors();
    // The stream thread works on this card: a host that releases the grabber while it still
    // grabs must not leave it running.
    if (data_stream_handle_ != nullptr) TerminateStream();
    directory_.ReleaseCamera(*this);
}
