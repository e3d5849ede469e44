#pragma once

#include <cstdint>

#include "settings/get_set_settings.h"

// The camera selection list: its value is a position in the process's camera table.
class CCameraIndex : public CGetSetSettings {
public:
    int32_t GetSetting() override { return GetCameraIndex(); }
    void SetSetting(int32_t value) override { SetCameraIndex(value); }
    virtual int32_t GetCameraIndex() = 0;
    virtual void SetCameraIndex(int32_t position) = 0;

protected:
    ~CCameraIndex() = default;
};
