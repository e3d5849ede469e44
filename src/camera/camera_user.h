#pragma once

#include <map>
#include <string>
#include <vector>

#include "camera/camera_session.h"
#include "settings/settings_store.h"

// What the camera directory needs of the card it chooses, opens and gives back a camera for:
// the card's camera session, its settings registry and the configuration of a camera once
// opened. The directory reaches the card through this interface only.
class CameraUser {
public:
    virtual CameraSession& camera_session() = 0;
    // The registry writers and the settings key paths ("LastCamera", "AddFeature").
    virtual SettingsStore& settings_store() = 0;
    // Feature category -> the only features of it that the feature tree walk takes.
    virtual std::map<std::string, std::vector<std::string>>& added_features() = 0;
    // Sets the opened camera to its full sensor size with zero offsets and reads its pixel
    // format; throws a message text when the camera has no pixel format.
    virtual void ApplyDefaultGeometry() = 0;
    // Picks the extra features, applies the saved settings and rebuilds the settings lists.
    virtual void LoadSettingsOfCamera() = 0;

protected:
    ~CameraUser() = default;
};
