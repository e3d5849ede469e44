#pragma once

#include <cstdint>

// The list of enumerated settings offered to the host. Settings without a setting object are
// served by key through GetFeatureChoice / SetFeatureChoice.
class CSettingsStruct {
public:
    CSettingsStruct() = default;
    virtual ~CSettingsStruct() = default;
    CSettingsStruct(const CSettingsStruct&) = delete;
    CSettingsStruct& operator=(const CSettingsStruct&) = delete;

    // Rebuilds the settings and adjustment lists from the camera.
    virtual void RebuildSettings() = 0;
    virtual int32_t GetFeatureChoice(int32_t /*key*/) { return 0; }
    virtual void SetFeatureChoice(int32_t /*key*/, int32_t /*index*/) {}
};
