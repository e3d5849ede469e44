#pragma once

#include <cstdint>

// The catalogue of the camera's feature tree (groups of features) offered to the host. The value
// operations talk to the camera and are implemented by the card; groups and features are
// addressed by their keys.
class CAdvanceSettingsStruct {
public:
    virtual int32_t GetAdvanceSettingsIntegerValue(int32_t group, int32_t feature) = 0;
    virtual void SetAdvanceSettingsIntegerValue(int32_t group, int32_t feature, int32_t value) = 0;
    virtual double GetAdvanceSettingsDoubleValue(int32_t group, int32_t feature) = 0;
    virtual void SetAdvanceSettingsDoubleValue(int32_t group, int32_t feature, double value) = 0;
    virtual int32_t GetAdvanceSettingsEnumValue(int32_t group, int32_t feature) = 0;
    virtual void SetAdvanceSettingsEnumValue(int32_t group, int32_t feature, int32_t index) = 0;
    virtual bool GetAdvanceSettingsBoolValue(int32_t group, int32_t feature) = 0;
    virtual void SetAdvanceSettingsBoolValue(int32_t group, int32_t feature, bool value) = 0;
    virtual void ExecuteAdvanceSettingsCommand(int32_t group, int32_t feature) = 0;
    virtual bool IsAdvanceSettingsWritable(int32_t group, int32_t feature) = 0;

protected:
    CAdvanceSettingsStruct() = default;
    // Not virtual: the store is destroyed only as a part of the card.
    ~CAdvanceSettingsStruct() = default;
    CAdvanceSettingsStruct(const CAdvanceSettingsStruct&) = delete;
    CAdvanceSettingsStruct& operator=(const CAdvanceSettingsStruct&) = delete;
};
