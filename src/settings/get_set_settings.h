#pragma once

#include <cstdint>

// One fixed enumerated setting: its value is a choice position. It holds no data; each setting
// class forwards to a getter and setter of its own that the card implements.
class CGetSetSettings {
public:
    virtual int32_t GetSetting() = 0;
    virtual void SetSetting(int32_t value) = 0;

protected:
    CGetSetSettings() = default;
    ~CGetSetSettings() = default;
    CGetSetSettings(const CGetSetSettings&) = default;
    CGetSetSettings& operator=(const CGetSetSettings&) = default;
};
